#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

struct Options;

/// What a simulated session produced. Everything but `timing` follows from the seed alone.
struct SimulationReport {
  struct Sample {
    double minute = 0.0;
    int bank = 0;
    int debt = 0;
    int pieces = 0;
  };
  struct Timing {
    double frameMedianMs = 0.0;
    double frameP99Ms = 0.0;
    double speedVsRealTime = 0.0;
  };

  double minutes = 0.0;
  uint64_t seed = 0;
  double tapsPerSecond = 0.0;

  long taps = 0;
  long coinsDropped = 0;   ///< coins the shooter created
  long creditedCoins = 0;  ///< pieces the winning pocket took, by kind
  long creditedGems = 0;
  long creditedFruit = 0;
  long creditedValue = 0;     ///< coins those pieces were worth to the bank
  long lostToSides = 0;       ///< pieces the side drops removed
  long removedOtherwise = 0;  ///< pieces removed by anything else
  long paidCoins = 0;         ///< pieces the prize chutes created
  long paidGreenGems = 0;
  long paidRedGems = 0;
  long scenePieces = 0;  ///< pieces the scene started with
  long coinsLent = 0;
  long bankAtEnd = 0;
  long debtAtEnd = 0;
  std::vector<double> payoutRatePer10Minutes;

  long games = 0;
  std::map<int, long> roles;             ///< role code -> games played with it
  std::map<int, double> predictedRoles;  ///< role code -> games the table's band widths predict
  long barBonuses = 0;
  long sevenBonuses = 0;
  long seven1Bonuses = 0;
  long bonusGames = 0;
  long chanceZones = 0;

  double piecesMean = 0.0;
  long piecesMax = 0;
  long piecesAtEnd = 0;

  std::vector<Sample> samples;  ///< one per game second
  std::vector<double> bonusStartMinutes;
  Timing timing;

  double PayoutRate() const {
    return coinsDropped > 0 ? static_cast<double>(creditedValue) / coinsDropped : 0.0;
  }
  /// Pieces created that are neither on the field, credited, lost to a side nor otherwise removed.
  long Unaccounted() const;

  std::string ToText() const;
  std::string ToJson() const;
  std::string ToSvg() const;
};

class Scene;

/// Called once per game second with the minutes played and the scene as it stands (progress, soak checks).
using SimulationProgress = std::function<void(double inMinutesDone, const Scene& inScene)>;

/// Plays "GameScene" headless like a player: taps at random places of the drop strip at the given rate,
/// takes the refill offer when the bank is empty, touches nothing else.
SimulationReport Simulate(const Options& inOptions, const SimulationProgress& inProgress);

}  // namespace velmora
