/*
 * At creation, schedules its object's destruction using the particle system's duration as the
 * delay, so it needs no per-frame work.
 */
#include "playfield/ParticleDestroy.h"

#include "platform/Assert.h"
#include "platform/Scene.h"

namespace velmora {

void ParticleDestroy::OnCreate() {
  const ParticleSystem* particles = GetObject().GetParticles();
  VELMORA_ASSERT(particles != nullptr, "ParticleDestroy needs a particle system on its object");
  GetScene().Destroy(GetObject(), particles->duration);
}

}  // namespace velmora
