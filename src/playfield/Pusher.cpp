#include "playfield/Pusher.h"

#include <cmath>

#include "playfield/LocalMove.h"

namespace velmora {

void Pusher::OnCreate() {
  startPosition = GetObject().GetLocalPosition();
}

void Pusher::OnFrame() {
  // A pure function of the running time: the stroke keeps its period whatever the frame rate.
  const float t = GetRunningTime();
  MoveKinematicLocal(GetObject(), startPosition + Vec3(0.0f, 0.0f, amplitude * std::sin(t * speed)));
}

}  // namespace velmora
