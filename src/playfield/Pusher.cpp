#include "playfield/Pusher.h"

#include <cmath>
#include <numbers>

#include "playfield/LocalMove.h"

namespace velmora {

void Pusher::OnCreate() {
  startPosition = GetObject().GetLocalPosition();
}

void Pusher::OnFrame() {
  // A pure function of the running time: the stroke keeps its period whatever the frame rate.
  const float t = GetRunningTime();
  MoveKinematicLocal(GetObject(), startPosition + Vec3(0.0f, 0.0f, amplitude * std::sin(t * speed + phase)));
}

float Pusher::GetStrokeAngle() const {
  constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
  const float angle = std::fmod(GetRunningTime() * speed + phase, kTurn);
  return angle < 0.0f ? angle + kTurn : angle;
}

void Pusher::ResumeStrokeAt(float inAngle) {
  phase = 0.0f;
  phase = inAngle - GetStrokeAngle();
}

}  // namespace velmora
