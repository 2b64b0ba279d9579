// Long play without decay: plays the game scene headless for many game minutes and checks that resident
// memory stays flat after a warm-up, that the pieces on the field stay bounded, and that no body ever holds a
// NaN or runs away. Prints the figures; exits with 1 when a check fails.
//
//   bench_soak [--minutes M] [--seed S] [--warmup W] [--taps-per-second R]

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/CommandLine.h"
#include "app/Simulation.h"
#include "content/PlayfieldLayout.h"
#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Scene.h"
#include "platform/headless/RecordingAudio.h"
#include "playfield/Pieces.h"

namespace {

using namespace velmora;

constexpr double kMaxRssGrowth = 0.10;    ///< resident memory at the end against after the warm-up
constexpr float kRunawayMargin = 5.0f;    ///< how far outside the cabinet a body counts as gone
constexpr float kAbsurdSpeed = 60.0f;     ///< units per second; a shot coin flies at a fraction of one
constexpr double kMaxPieceGrowth = 1.25;  ///< the mean count of pieces late in the run against early
constexpr long kPieceCap = 2000;          ///< far more than the field can hold

struct SoakOptions {
  double minutes = 120.0;
  uint64_t seed = 1;
  double warmup = -1.0;  ///< game minutes; negative: a quarter of the run, at most 10
  double tapsPerSecond = 2.0;
};

bool ParseArguments(int argc, char** argv, SoakOptions& outOptions) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    if (i + 1 >= argc) return false;
    const std::string_view text = argv[++i];
    const char* end = text.data() + text.size();
    std::from_chars_result parsed{};
    if (name == "--minutes") {
      parsed = std::from_chars(text.data(), end, outOptions.minutes);
    } else if (name == "--seed") {
      parsed = std::from_chars(text.data(), end, outOptions.seed);
    } else if (name == "--warmup") {
      parsed = std::from_chars(text.data(), end, outOptions.warmup);
    } else if (name == "--taps-per-second") {
      parsed = std::from_chars(text.data(), end, outOptions.tapsPerSecond);
    } else {
      return false;
    }
    if (parsed.ec != std::errc() || parsed.ptr != end) return false;
  }
  if (outOptions.warmup < 0.0) outOptions.warmup = std::min(10.0, outOptions.minutes / 4.0);
  return outOptions.minutes > 0.0 && outOptions.warmup < outOptions.minutes;
}

double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool Finite(Vec3 inValue) {
  return std::isfinite(inValue.x) && std::isfinite(inValue.y) && std::isfinite(inValue.z);
}

bool Finite(Quat inValue) {
  return std::isfinite(inValue.w) && std::isfinite(inValue.x) && std::isfinite(inValue.y) &&
         std::isfinite(inValue.z);
}

bool FarOutside(Vec3 inPosition) {
  const Vec3 low = playfield::kCabinetMin - Vec3(kRunawayMargin);
  const Vec3 high = playfield::kCabinetMax + Vec3(kRunawayMargin);
  return inPosition.x < low.x || inPosition.y < low.y || inPosition.z < low.z || inPosition.x > high.x ||
         inPosition.y > high.y || inPosition.z > high.z;
}

// What the checks saw, second by second of game time.
class Watch {
 public:
  explicit Watch(double inWarmup) : mWarmup(inWarmup) {}

  /// Checks the scene once a game second; true when a game minute has ended and memory was sampled.
  bool Second(double inMinutes, const Scene& inScene) {
    // The headless output remembers every play for tests. Nothing reads them here, and kept for hours they
    // would be growth of the test output, not of the game.
    if (auto* audio = dynamic_cast<RecordingAudio*>(&inScene.GetEngine().GetAudio())) audio->Clear();
    ++mSeconds;
    long pieces = 0;
    std::unordered_map<uint64_t, Vec3> positions;
    inScene.ForEachObject([&](const Object& object) {
      if (object.IsDestroyed()) return;
      pieces += piece::IsPiece(object.GetTag());
      const BodyDef* body = object.GetBodyDef();
      if (body == nullptr) return;
      ++mBodySamples;
      const Vec3 at = object.GetWorldPosition();
      if (!Finite(at) || !Finite(object.GetWorldRotation())) {
        Fault(mNaN, inMinutes, object, "holds a NaN");
        return;
      }
      if (FarOutside(at)) Fault(mRunaway, inMinutes, object, "is far outside the cabinet");
      if (body->type != BodyType::Dynamic) return;
      const ObjectHandle handle = object.GetHandle();
      const uint64_t key = (static_cast<uint64_t>(handle.generation) << 32) | handle.index;
      positions[key] = at;
      const auto last = mLastPositions.find(key);
      if (last != mLastPositions.end() && glm::length(at - last->second) > kAbsurdSpeed) {
        Fault(mRunaway, inMinutes, object, "moved absurdly fast");
      }
    });
    mLastPositions.swap(positions);

    mPiecesMax = std::max(mPiecesMax, pieces);
    mPiecesSum += pieces;
    mPiecesAtEnd = pieces;
    if (inMinutes > mWarmup) mSecondsAfterWarmup.push_back(pieces);
    mMinutePieces += pieces;
    if (mSeconds % 60 == 0) {
      mRss.push_back(ResidentMegabytes());
      mPiecesByMinute.push_back(static_cast<double>(mMinutePieces) / 60.0);
      mMinutePieces = 0;
      return true;
    }
    return false;
  }

  long NaNs() const { return mNaN; }
  long Runaways() const { return mRunaway; }
  long BodySamples() const { return mBodySamples; }
  const std::vector<double>& Rss() const { return mRss; }                        ///< one per game minute
  const std::vector<double>& PiecesByMinute() const { return mPiecesByMinute; }  ///< the mean of each minute
  long PiecesMax() const { return mPiecesMax; }
  long PiecesAtEnd() const { return mPiecesAtEnd; }
  double PiecesMean() const { return mSeconds > 0 ? static_cast<double>(mPiecesSum) / mSeconds : 0.0; }
  struct Pieces {
    double mean = 0.0;
    long peak = 0;
  };
  /// The pieces on the field in the first and in the second half of the time after the warm-up.
  std::pair<Pieces, Pieces> PieceHalves() const {
    const auto middle = mSecondsAfterWarmup.begin() + static_cast<long>(mSecondsAfterWarmup.size() / 2);
    const auto count = [](auto inFirst, auto inLast) {
      if (inFirst == inLast) return Pieces{};
      const double sum = std::accumulate(inFirst, inLast, 0.0);
      return Pieces{sum / static_cast<double>(inLast - inFirst), *std::max_element(inFirst, inLast)};
    };
    return {count(mSecondsAfterWarmup.begin(), middle), count(middle, mSecondsAfterWarmup.end())};
  }

 private:
  void Fault(long& ioCount, double inMinutes, const Object& inObject, const char* inWhat) {
    if (ioCount++ < 5) {
      const Vec3 at = inObject.GetWorldPosition();
      std::printf("  at %.2f game minutes: \"%s\" (%s) %s, at (%g, %g, %g)\n", inMinutes,
                  inObject.GetName().c_str(), inObject.GetTag().c_str(), inWhat, at.x, at.y, at.z);
    }
  }

  double mWarmup;
  long mSeconds = 0;
  long mBodySamples = 0;
  long mNaN = 0;
  long mRunaway = 0;
  std::unordered_map<uint64_t, Vec3> mLastPositions;
  std::vector<double> mRss;
  std::vector<double> mPiecesByMinute;
  long mMinutePieces = 0;
  long mPiecesMax = 0;
  long mPiecesSum = 0;
  long mPiecesAtEnd = 0;
  std::vector<long> mSecondsAfterWarmup;
};

// Every tenth minute and the last.
void PrintByMinute(const char* inWhat, const std::vector<double>& inValues) {
  std::printf("%s:", inWhat);
  for (size_t minute = 0; minute < inValues.size(); ++minute) {
    if ((minute + 1) % 10 == 0 || minute + 1 == inValues.size())
      std::printf(" %zu: %.1f", minute + 1, inValues[minute]);
  }
  std::printf("\n");
}

const char* Verdict(bool inPassed) {
  return inPassed ? "ok" : "FAILED";
}

}  // namespace

int main(int argc, char** argv) {
  SoakOptions soak;
  if (!ParseArguments(argc, argv, soak)) {
    std::fprintf(stderr,
                 "usage: bench_soak [--minutes M] [--seed S] [--warmup W] [--taps-per-second R]\n"
                 "  the warm-up (game minutes, below M) defaults to a quarter of the run, at most 10\n");
    return 2;
  }
  Options options;
  options.mode = Options::Mode::Simulate;
  options.scene = "GameScene";
  options.minutes = soak.minutes;
  options.seed = soak.seed;
  options.tapsPerSecond = soak.tapsPerSecond;

  Watch watch(soak.warmup);
  std::printf("soak: %g game minutes of play, seed %llu, %g taps a second, %g minutes of warm-up\n",
              soak.minutes, static_cast<unsigned long long>(soak.seed), soak.tapsPerSecond, soak.warmup);
  const double rssAtStart = ResidentMegabytes();
  const SimulationReport report =
      Simulate(options, [&, terminal = isatty(STDERR_FILENO) != 0](double inMinutes, const Scene& inScene) {
        if (watch.Second(inMinutes, inScene) && terminal) {
          std::fprintf(stderr, "\r%.0f / %g game minutes, %.1f MB resident ", inMinutes, soak.minutes,
                       watch.Rss().back());
        }
      });
  if (isatty(STDERR_FILENO)) std::fputc('\n', stderr);

  const std::vector<double>& rss = watch.Rss();
  // rss[k] is taken at the end of game minute k + 1.
  const size_t warm = static_cast<size_t>(std::ceil(soak.warmup));
  const size_t warmIndex = warm > 0 ? warm - 1 : 0;
  const double rssWarm = warmIndex < rss.size() ? rss[warmIndex] : rssAtStart;
  const double rssEnd = rss.empty() ? rssAtStart : rss.back();
  const double rssPeak = rss.empty() ? rssAtStart : *std::max_element(rss.begin(), rss.end());
  const double growth = rssWarm > 0.0 ? (rssEnd - rssWarm) / rssWarm : 0.0;
  // The simulation keeps one sample a second for its plot: growth that is the measurement's, not the game's,
  // and is taken out before the growth is judged.
  const double recordsMegabytes =
      (soak.minutes - soak.warmup) * 60.0 * sizeof(SimulationReport::Sample) / (1024.0 * 1024.0);
  const double gameGrowth = rssWarm > 0.0 ? (rssEnd - rssWarm - recordsMegabytes) / rssWarm : 0.0;
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer holds freed blocks back in its quarantine, so resident memory climbs until that fills;
  // here the leak check at exit is the memory check.
  const bool judgeRss = false;
#else
  const bool judgeRss = true;
#endif
  const bool rssPassed = !judgeRss || std::abs(gameGrowth) <= kMaxRssGrowth;
  const auto [early, late] = watch.PieceHalves();
  const bool piecesPassed =
      watch.PiecesMax() <= kPieceCap && late.mean <= kMaxPieceGrowth * early.mean + 10.0;
  const bool bodiesPassed = watch.NaNs() == 0 && watch.Runaways() == 0;
  const bool accounted = report.Unaccounted() == 0;

  std::printf(
      "resident memory (MB): %.1f at the start, %.1f after the warm-up, %.1f at the end (%+.1f %%; %+.1f %% "
      "without the simulation's own records of about %.1f MB), peak %.1f  [%s]\n",
      rssAtStart, rssWarm, rssEnd, 100.0 * growth, 100.0 * gameGrowth, recordsMegabytes, rssPeak,
      judgeRss ? Verdict(rssPassed) : "not judged under AddressSanitizer");
  PrintByMinute("resident memory (MB) by game minute", rss);
  PrintByMinute("pieces on the field (mean of the minute) by game minute", watch.PiecesByMinute());
  std::printf(
      "pieces on the field: max %ld, mean %.1f, at the end %ld; after the warm-up, mean %.1f (peak %ld) in "
      "the "
      "first half and %.1f (peak %ld) in the second  [%s]\n",
      watch.PiecesMax(), watch.PiecesMean(), watch.PiecesAtEnd(), early.mean, early.peak, late.mean,
      late.peak, Verdict(piecesPassed));
  std::printf("bodies: %ld checks, %ld with a NaN, %ld runaway  [%s]\n", watch.BodySamples(), watch.NaNs(),
              watch.Runaways(), Verdict(bodiesPassed));
  std::printf("pieces accounted for: %ld unaccounted  [%s]\n", report.Unaccounted(), Verdict(accounted));
  std::printf("play: %ld games, %ld coins dropped, payout rate %.3f, %ld coins lent, bank %ld, debt %ld\n",
              report.games, report.coinsDropped, report.PayoutRate(), report.coinsLent, report.bankAtEnd,
              report.debtAtEnd);
  std::printf("speed: %.1f x real time, frame median %.3f ms, p99 %.3f ms\n", report.timing.speedVsRealTime,
              report.timing.frameMedianMs, report.timing.frameP99Ms);
  const bool passed = rssPassed && piecesPassed && bodiesPassed && accounted;
  std::printf("soak %s\n", passed ? "passed" : "FAILED");
  return passed ? 0 : 1;
}
