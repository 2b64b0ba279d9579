// Makes the pile a first visit finds on the field. It plays the game scene headless from a bare field as the
// simulator's player does, then lets the pile rest without taps, and writes the pieces that stay as C++ data.
// The output is committed: the pile is made once and is the same on every platform, and it does not follow
// later changes of the physics (the game lets it settle for a moment anyway before it is seen).

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/CommandLine.h"
#include "app/Services.h"
#include "app/Simulation.h"
#include "content/Scenes.h"
#include "platform/Engine.h"
#include "playfield/FieldKeeper.h"
#include "playfield/Pieces.h"
#include "playfield/Pusher.h"

namespace velmora {
namespace {

constexpr double kPlayMinutes = 20.0;
constexpr uint64_t kSeed = 1;
constexpr int kRestFrames = 20 * 60;  ///< without taps, so prizes and dropped coins have come down
constexpr float kFrameTime = 1.0f / 60.0f;

StoredField PiecesOf(const Scene& inScene) {
  StoredField field;
  field.pusherAngle = inScene.FindComponent<Pusher>()->GetStrokeAngle();
  inScene.ForEachObject([&](const Object& inObject) {
    if (inObject.IsDestroyed() || !piece::IsPiece(inObject.GetTag())) return;
    field.pieces.push_back({inObject.GetTag(), inObject.GetWorldPosition(), inObject.GetWorldRotation()});
  });
  return field;
}

// Printed so that reading it back gives the same float.
std::string Float(float inValue) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof(text), inValue).ptr;
  std::string written(text, end);
  if (written.find_first_of(".e") == std::string::npos) written += ".0";
  return written + "f";
}

std::string KindName(std::string_view inTag) {
  return "piece::Kind::" + std::string(inTag);
}

std::string Source(const StoredField& inField) {
  std::string text =
      "// Made by scripts/settle-pile; do not edit. The pile a first visit finds on the field: each piece's "
      "kind,\n// position and rotation (w, x, y, z), and where the pusher's stroke stood (radians).\n\n"
      "#include \"content/SettledPile.h\"\n\nnamespace velmora {\n\nnamespace {\n\n"
      "constexpr FieldPiece kPieces[] = {\n";
  for (const StoredPiece& laid : inField.pieces) {
    const Vec3 p = laid.position;
    const Quat q = laid.rotation;
    text += "    {" + KindName(laid.kind) + ", {" + Float(p.x) + ", " + Float(p.y) + ", " + Float(p.z) +
            "}, {" + Float(q.w) + ", " + Float(q.x) + ", " + Float(q.y) + ", " + Float(q.z) + "}},\n";
  }
  text += "};\n\n}  // namespace\n\nShippedField SettledPile() {\n  return {kPieces, " +
          Float(inField.pusherAngle) + "};\n}\n\n}  // namespace velmora\n";
  return text;
}

int Run(const char* inOut) {
  Options options;
  options.mode = Options::Mode::Simulate;
  options.minutes = kPlayMinutes;
  options.seed = kSeed;
  options.emptyField = true;
  StoredField played;
  Simulate(options, [&](double inDone, const Scene& inScene) {
    if (inDone >= kPlayMinutes - 1e-9) played = PiecesOf(inScene);
  });

  // At rest: the played pile in a scene of its own, no taps, until the pieces in the air have come down.
  HeadlessServices services(options);
  services.log.SetSink([](std::string_view) {});
  services.store->SetField(played);
  Engine engine(services.Get());
  RegisterGameScenes(engine);
  engine.LoadScene("GameScene");
  for (int frame = 0; frame < kRestFrames; ++frame)
    engine.StepFrame(kFrameTime);
  const StoredField rested = PiecesOf(*engine.GetScene());

  std::FILE* out = std::fopen(inOut, "wb");
  const std::string text = Source(rested);
  if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size() ||
      std::fclose(out) != 0) {
    std::fprintf(stderr, "settle_pile: cannot write %s\n", inOut);
    return 1;
  }
  std::printf("settle_pile: %zu pieces after %.0f minutes of play and %d s at rest, written to %s\n",
              rested.pieces.size(), kPlayMinutes, kRestFrames / 60, inOut);
  return 0;
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: settle_pile OUT.cpp\n");
    return 2;
  }
  return velmora::Run(argv[1]);
}
