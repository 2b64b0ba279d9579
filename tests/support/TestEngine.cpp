/*
 * Wires an engine to the headless services held by the same object, then loads scenes, steps
 * frames and filters the captured log.
 */
#include "support/TestEngine.h"

namespace velmora::test {

TestEngine::TestEngine(KeyValueStore* inStore, std::function<std::unique_ptr<PhysicsWorld>()> inPhysics)
    : store(inStore != nullptr ? inStore : &memoryStore) {
  // Set before the engine is built, so lines logged during its construction are captured too.
  log.SetSink([this](std::string_view line) { logLines.emplace_back(line); });
  engine = std::make_unique<Engine>(
      EngineServices{store, &random, &log, &app, &audio, &banners, std::move(inPhysics)});
}

Scene& TestEngine::Load(const std::string& inName, SceneBuilder inBuilder) {
  engine->RegisterScene(inName, std::move(inBuilder));
  engine->LoadScene(inName);
  return *engine->GetScene();
}

void TestEngine::Step(int inFrames, float inFrameTime) {
  for (int i = 0; i < inFrames; ++i)
    engine->StepFrame(inFrameTime);
}

std::vector<std::string> TestEngine::LinesStartingWith(const std::string& inPrefix) const {
  std::vector<std::string> lines;
  for (const std::string& line : logLines) {
    // Searching backwards from position 0 can match only at the start.
    if (line.rfind(inPrefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

}  // namespace velmora::test
