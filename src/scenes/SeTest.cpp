/*
 * Fetches the object's sound source once at creation and asserts that it exists, so the per-frame
 * key check needs no null test.
 */
#include "scenes/SeTest.h"

#include "platform/Assert.h"
#include "platform/Input.h"

namespace velmora {

void SeTest::OnCreate() {
  mSource = GetObject().GetSoundSource();
  VELMORA_ASSERT(mSource != nullptr, "SeTest needs a sound source on its object: call AddSoundSource()");
}

void SeTest::OnFrame() {
  if (GetInput().leftArrowHeld) mSource->PlayOneShot(sound1);
}

}  // namespace velmora
