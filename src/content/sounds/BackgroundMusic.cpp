/*
 * Creates the scene's music object and starts it playing.
 */
#include "content/sounds/BackgroundMusic.h"

#include "content/sounds/Sounds.h"
#include "platform/Assert.h"

namespace velmora {

void BackgroundMusic::OnCreate() {
  SoundSource* source = GetObject().GetSoundSource();
  VELMORA_ASSERT(source != nullptr,
                 "BackgroundMusic needs a sound source on its object: call AddSoundSource()");
  source->Play();
}

Object& AddBackgroundMusic(Scene& ioScene) {
  Object& music = ioScene.CreateObject("BGM");
  // The source is set up before the component is added, because OnCreate asserts that it exists
  // and plays it as it then stands.
  SoundSource& source = music.AddSoundSource();
  source.clip = GetSound("bgm");
  source.loop = true;
  source.group = MixerGroup::Bgm;
  music.AddComponent<BackgroundMusic>();
  return music;
}

}  // namespace velmora
