/*
 * Checks the simulation in two ways. The slow tests play several simulated minutes through
 * Simulate and test what must hold for a whole run: the same seed gives the same report, and
 * pieces and games add up. The others fill a SimulationReport by hand and look only at the JSON
 * and SVG it writes, so they need no run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/CommandLine.h"
#include "app/Simulation.h"

namespace velmora {
namespace {

// Sets the fields directly, without going through ParseCommandLine. The tap rate is fixed at 2 a
// second, which the lower bound on dropped coins relies on.
Options SimulationOptions(double inMinutes, uint64_t inSeed) {
  Options options;
  options.mode = Options::Mode::Simulate;
  options.minutes = inMinutes;
  options.seed = inSeed;
  options.tapsPerSecond = 2.0;
  return options;
}

// Frame costs are wall-clock figures; everything else must follow from the seed.
std::string WithoutTiming(std::string inJson) {
  // Cuts the text from the timing key to its end, so anything written after that key is not
  // compared either. The match includes the two spaces of indentation; if that changes, the full
  // text is returned and the wall-clock figures make equal runs differ.
  const size_t timing = inJson.find("  \"timing\"");
  return timing == std::string::npos ? inJson : inJson.substr(0, timing);
}

TEST(SlowSimulationTest, OneSeedGivesOneReportAnotherSeedAnother) {
  const SimulationReport first = Simulate(SimulationOptions(5.0, 11), nullptr);
  const SimulationReport again = Simulate(SimulationOptions(5.0, 11), nullptr);
  const SimulationReport other = Simulate(SimulationOptions(5.0, 12), nullptr);
  EXPECT_EQ(WithoutTiming(first.ToJson()), WithoutTiming(again.ToJson()));
  EXPECT_EQ(first.ToSvg(), again.ToSvg());
  EXPECT_NE(WithoutTiming(first.ToJson()), WithoutTiming(other.ToJson()));
  // Five minutes at two taps a second make 600 taps, so the bound leaves room for up to 199 of
  // them to drop nothing.
  EXPECT_GT(first.coinsDropped, 400) << "two taps a second for five minutes, less the refused ones";
  EXPECT_GT(first.games, 0);
}

TEST(SlowSimulationTest, EveryPieceIsOnTheFieldCreditedOrLost) {
  const SimulationReport report = Simulate(SimulationOptions(3.0, 5), nullptr);
  EXPECT_EQ(report.Unaccounted(), 0) << report.ToText();
  EXPECT_EQ(report.removedOtherwise, 0) << "only the pocket and the side drops take pieces away";
  EXPECT_GT(report.creditedCoins, 0) << report.ToText();
  long playedRoles = 0;
  for (const auto& [role, count] : report.roles)
    playedRoles += count;
  // Each game must be counted under exactly one role, so the counts over all roles add up to the
  // number of games.
  EXPECT_EQ(playedRoles, report.games);
}

TEST(SimulationReportTest, JsonAndPlotCarryTheFigures) {
  SimulationReport report;
  report.minutes = 20.0;
  report.seed = 3;
  report.coinsDropped = 200;
  report.creditedValue = 150;
  report.payoutRatePer10Minutes = {0.5, 1.0};
  report.roles = {{60, 7}, {0, 30}};
  report.samples = {{0.5, 190, 0, 12}, {1.0, 180, 200, 40}};
  report.bonusStartMinutes = {0.75};
  const std::string json = report.ToJson();
  // The rate is the credited value over the coins dropped: 150 / 200 = 0.75, written with six
  // decimals.
  EXPECT_NE(json.find("\"payoutRate\": 0.750000"), std::string::npos) << json;
  EXPECT_NE(json.find("\"payoutRatePer10Minutes\": [0.500000, 1.000000]"), std::string::npos) << json;
  // Role 60 appears in the JSON under the name "Replay", with its count of 7.
  EXPECT_NE(json.find("\"Replay\": {\"played\": 7"), std::string::npos) << json;
  const std::string svg = report.ToSvg();
  // With a start position of 0, rfind can match only at the beginning, so this tests the prefix.
  EXPECT_EQ(svg.rfind("<svg", 0), 0u);
  EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos) << "the bonus start is marked";
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

// JSON has no way to write NaN or infinity, and a single one would make the whole report
// unreadable to a strict parser.
TEST(SimulationReportTest, AFigureThatIsNotFiniteIsJsonNull) {
  SimulationReport report;
  report.minutes = 0.001;
  report.piecesMean = std::nan("");
  report.timing.speedVsRealTime = std::numeric_limits<double>::infinity();
  const std::string json = report.ToJson();
  EXPECT_NE(json.find("\"mean\": null"), std::string::npos) << json;
  EXPECT_NE(json.find("\"speedVsRealTime\": null"), std::string::npos) << json;
  // These two search the entire text, keys included, so a new key containing "nan" or "inf" in
  // lower case would fail them as well.
  EXPECT_EQ(json.find("nan"), std::string::npos) << json;
  EXPECT_EQ(json.find("inf"), std::string::npos) << json;
}

}  // namespace
}  // namespace velmora
