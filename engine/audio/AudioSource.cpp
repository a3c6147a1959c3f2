/*
 * Turns one component's settings into voices on AudioDevice: a main voice in voice_, which Play
 * restarts, and a list of overlapping one-shots, each kept with its own volume scale. Showing the
 * object may start the main voice, each frame retries a start whose clip was still arriving, and
 * hiding or destroying ends everything through StopAll. An id is kept after its sound has run out,
 * so a non-zero voice_ does not prove that anything is audible; IsPlaying asks the device.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Log.h"
#include "engine/scene/AssetRefCodec.h"

namespace engine {

// The voice ids, the warning flag and the pending start keep their defaults, so two sources never
// hold, and stop, the same voice.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      volume(other.volume),
      loop(other.loop),
      playOnShow(other.playOnShow),
      music(other.music) {}

AudioSource::~AudioSource() {
    if (voice_ || !oneShots_.empty()) StopAll();
}

AudioClip* AudioSource::ClipOrWarn(const AudioClipRef& ref) {
    if (AudioClip* c = ref.Get()) return c;
    // A clip still on its way is not a failure, so it must not use up the single warning, which
    // all clips of this source share.
    if (ref.Arriving()) return nullptr;
    if (!warned_) {
        warned_ = true;
        std::string where = gameObject() ? gameObject()->Path() : std::string("?");
        if (ref.IsSet()) Log::Warning("AudioSource on {}: the clip \"{}\" cannot be loaded; it stays silent", where, ref.Name());
        else Log::Warning("AudioSource on {}: no clip to play", where);
    }
    return nullptr;
}

void AudioSource::Play() {
    volume = ClampVolume(volume);
    if (voice_) {
        AudioDevice::Stop(voice_);
        voice_ = 0;
    }
    // Cleared before the visibility check, so calling Play on a hidden object also cancels a start
    // that was still waiting.
    startWhenArrived_ = false;
    if (IsDestroyed() || !gameObject() || !gameObject()->ActiveInHierarchy()) return;
    if (AudioClip* c = ClipOrWarn(clip)) voice_ = AudioDevice::Play(*c, volume, loop, music);
    else startWhenArrived_ = clip.Arriving();
}

void AudioSource::PlayOneShot() { PlayOneShot(clip, 1); }

void AudioSource::PlayOneShot(const AudioClipRef& other, float volumeScale) {
    if (IsDestroyed() || !gameObject() || !gameObject()->ActiveInHierarchy()) return;
    AudioClip* c = ClipOrWarn(other);
    if (!c) return;
    float scale = ClampVolume(volumeScale);
    // Finished one-shots are dropped here, so the list does not grow with every call.
    std::erase_if(oneShots_, [](const OneShot& s) { return !AudioDevice::IsPlaying(s.voice); });
    // The scale is stored so SetVolume can multiply again: volume 0.5 and scale 0.5 start at 0.25,
    // and SetVolume(1) then moves the sound to 0.5.
    oneShots_.push_back({AudioDevice::Play(*c, ClampVolume(volume) * scale, false, false), scale});
}

void AudioSource::Stop() {
    startWhenArrived_ = false;
    if (voice_) AudioDevice::Stop(voice_);
    voice_ = 0;
}

void AudioSource::StopAll() {
    Stop();
    for (const OneShot& s : oneShots_) AudioDevice::Stop(s.voice);
    oneShots_.clear();
}

bool AudioSource::IsPlaying() const {
    if (voice_ && AudioDevice::IsPlaying(voice_)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(), [](const OneShot& s) { return AudioDevice::IsPlaying(s.voice); });
}

void AudioSource::SetVolume(float value) {
    volume = ClampVolume(value);
    if (voice_) AudioDevice::SetVolume(voice_, volume);
    for (const OneShot& s : oneShots_) AudioDevice::SetVolume(s.voice, volume * s.scale);
}

void AudioSource::OnCreate() {
    volume = ClampVolume(volume);
    // Read the file now, while the scene loads, rather than on the frame it first plays.
    if (clip.IsSet()) ClipOrWarn(clip);
}

void AudioSource::OnShow() {
    if (playOnShow) Play();
}

void AudioSource::OnHide() { StopAll(); }

void AudioSource::OnFrame() {
    // Play resets the flag, so this happens once per wait; if the clip failed to arrive, that call
    // logs it.
    if (startWhenArrived_ && !clip.Arriving()) Play();
    if (voice_ || !oneShots_.empty()) AudioDevice::Update();
}

void AudioSource::OnDestroyed() { StopAll(); }

void AudioSource::Describe(ClassBuilder<AudioSource>& c) {
    c.Field("clip", &AudioSource::clip);
    c.Field("volume", &AudioSource::volume);
    c.Field("loop", &AudioSource::loop);
    c.Field("playOnShow", &AudioSource::playOnShow);
    c.Field("music", &AudioSource::music);
    c.Operation("Play", &AudioSource::Play);
    c.Operation("Stop", &AudioSource::Stop);
    c.Operation("PlayOneShot", static_cast<void (AudioSource::*)()>(&AudioSource::PlayOneShot));
    c.Operation("SetVolume", &AudioSource::SetVolume);
}

TINY_CLASS(AudioSource);

}  // namespace engine
