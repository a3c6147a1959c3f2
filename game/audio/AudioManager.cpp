/*
 * Plays sounds by name and keeps their volumes in step with the save record. Play() looks a name
 * up in sounds, then sends a BGM entry to the one music source, with a fade-in, and an effect to a
 * source from effects_. Stored volumes are reached through Saved(), and both count as 1 when it
 * gives null. The slider and button handlers change the record before ShowMuteState() runs, since
 * that reads the volumes back from it. Both fades are routines that use _timer as their progress
 * and set the music volume once a frame.
 */
#include "game/audio/AudioManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Time.h"
#include "engine/scene/AssetRefCodec.h"
#include "game/save/SaveManager.h"

namespace game {
using namespace engine;

void AudioManager::Sound::Describe(RecordBuilder<Sound>& r) {
    r.Field("_name", &Sound::_name);
    r.Field("audio", &Sound::audio);
    r.Field("loop", &Sound::loop);
    r.Field("soundType", &Sound::soundType);
}

void AudioManager::Describe(ClassBuilder<AudioManager>& c) {
    c.Field("BGMaudioSource", &AudioManager::BGMaudioSource);
    c.Field("_timer", &AudioManager::_timer);
    c.Field("sounds", &AudioManager::sounds);
    c.Field("musicSlider", &AudioManager::musicSlider);
    c.Field("muteIcon", &AudioManager::muteIcon);
    c.Field("musicOnSprite", &AudioManager::musicOnSprite);
    c.Field("musicOffSprite", &AudioManager::musicOffSprite);
    c.Field("effectsSlider", &AudioManager::effectsSlider);
    c.Field("effectsMuteIcon", &AudioManager::effectsMuteIcon);
    c.Field("effectsOnSprite", &AudioManager::effectsOnSprite);
    c.Field("effectsOffSprite", &AudioManager::effectsOffSprite);
    c.Operation("Play", &AudioManager::Play);
    c.Operation("SetupSlider", &AudioManager::SetupSlider);
    c.Operation("VolumnSlider", &AudioManager::VolumnSlider);
    c.Operation("VolumnButton", &AudioManager::VolumnButton);
    c.Operation("EffectsSlider", &AudioManager::EffectsSlider);
    c.Operation("EffectsButton", &AudioManager::EffectsButton);
    c.Operation("IncreaseBGMVolumn", &AudioManager::IncreaseBGMVolumn);
    c.Operation("LowerBGMolumn", &AudioManager::LowerBGMolumn);
}
TINY_CLASS(AudioManager);

namespace {

// The channels are bytes brought into the 0 to 1 range: 0x8F is 143, and 143 / 255 is about 0.56.
const Color kLiveFill = Color(0x8F / 255.0f, 0xD6 / 255.0f, 0x94 / 255.0f, 1);
const Color kMutedFill = Color(0xC9 / 255.0f, 0xC1 / 255.0f, 0xB8 / 255.0f, 1);

}  // namespace

// The pointer leads into the live record, so a write through it changes the record at once, while
// Save() stays a separate call. It is null while uses_ tests false, so test it before using it.
SaveManager::Data* AudioManager::Saved() const { return uses_ ? &uses_.Get<SavedRecord>().Record() : nullptr; }
float AudioManager::SavedMusicVolume() const { return Saved() ? Saved()->BGMVolumn : 1.0f; }
float AudioManager::SavedEffectsVolume() const { return Saved() ? Saved()->SFXVolumn : 1.0f; }

void AudioManager::OnFirstRun() {
    Play("BGM");
    SetupSlider();
}

void AudioManager::Play(const std::string& clip) {
    // The search stops at the first match, so of two entries with the same name only the earlier
    // one can play.
    auto found = std::find_if(sounds.begin(), sounds.end(), [&](const Sound& s) { return s._name == clip; });
    if (found == sounds.end()) {
        Log::Info("No Music Found");
        return;
    }
    if (found->soundType == Sound::SoundType::BGM) {
        AudioSource* music = BGMaudioSource.Get();
        if (!music) return;
        music->clip = found->audio;
        music->loop = found->loop;
        music->Play();
        // No volume is set before this: the fade takes the music from near 0 up to the saved
        // level, whatever level the last track ended at.
        StartRoutine(IncreaseVolumn());
        return;
    }
    // An effect gets a source of its own; one whose sound has ended is used again rather
    // than left on the object for good.
    AudioSource* source = nullptr;
    // Sources still playing are passed over, so effects can overlap without cutting each other
    // off. A Ref that gives no source is skipped as well.
    for (Ref<AudioSource>& s : effects_)
        if (AudioSource* a = s.Get(); a && !a->IsPlaying()) {
            source = a;
            break;
        }
    if (!source) {
        source = gameObject()->AddComponent<AudioSource>();
        effects_.emplace_back(source);
    }
    // A source just added has not been through SetEffectsVolume(), so the saved level is set here,
    // before Play(), and the sound starts at the right loudness.
    source->SetVolume(SavedEffectsVolume());
    source->clip = found->audio;
    source->loop = found->loop;
    source->Play();
}

void AudioManager::SetupSlider() {
    // The value is set without notifying, so showing the saved level does not count as the player
    // moving the slider.
    if (Slider* slider = musicSlider.Get()) slider->SetValueWithoutNotify(SavedMusicVolume());
    if (Slider* slider = effectsSlider.Get()) slider->SetValueWithoutNotify(SavedEffectsVolume());
    ShowMuteState();
}

void AudioManager::VolumnSlider() {
    Slider* slider = musicSlider.Get();
    if (!slider || !Saved()) return;
    // The source changes first, so the player hears the new level, and then the record.
    // ShowMuteState() has to come after the record is written, or it would show the former state.
    SetMusicVolume(slider->value);
    Saved()->BGMVolumn = slider->value;
    uses_.Get<SavedRecord>().Save();
    ShowMuteState();
}

void AudioManager::VolumnButton() {
    if (!Saved()) return;
    // This is a reference into the record, so the toggle below already changes what
    // ShowMuteState() reads.
    float& setting = Saved()->BGMVolumn;
    setting = setting == 0 ? 1.0f : 0.0f;
    SetMusicVolume(setting);
    ShowMuteState();
}

void AudioManager::EffectsSlider() {
    Slider* slider = effectsSlider.Get();
    if (!slider || !Saved()) return;
    SetEffectsVolume(slider->value);
}

void AudioManager::EffectsButton() {
    if (!Saved()) return;
    // Unmuted, the effects come back at the level the slider stands at.
    Slider* slider = effectsSlider.Get();
    // A slider standing at 0 would unmute to silence, so full volume is taken instead. With the
    // slider at 0.4, presses go 0.4, 0, 0.4; with the slider at 0, an unmuting press gives 1.
    float level = slider && slider->value > 0 ? slider->value : 1.0f;
    SetEffectsVolume(Saved()->SFXVolumn == 0 ? level : 0.0f);
}

// Needs a record: Saved() is dereferenced without a test, so callers check it first, as
// EffectsSlider() and EffectsButton() do. The clamped value goes into the record, and the sources
// take it from there, so the two cannot differ.
void AudioManager::SetEffectsVolume(float volume) {
    SaveManager::Data& d = *Saved();
    d.SFXVolumn = std::clamp(volume, 0.0f, 1.0f);
    // Sounds already playing follow at once, so the slider can be tried by ear.
    for (Ref<AudioSource>& s : effects_)
        if (AudioSource* a = s.Get()) a->SetVolume(d.SFXVolumn);
    uses_.Get<SavedRecord>().Save();
    ShowMuteState();
}

void AudioManager::IncreaseBGMVolumn() { StartRoutine(IncreaseVolumn()); }
void AudioManager::LowerBGMolumn() { StartRoutine(LowerVolumn()); }

// Raises the music to the saved volume in one second. The factor is _timer clamped to 1, so at
// 0.25 s a saved 0.8 gives 0.2, and from 1 s on it gives the full 0.8. The loop still runs until 3
// s and goes on setting the saved level each frame.
Routine AudioManager::IncreaseVolumn() {
    _timer = 0;
    while (_timer < 3) {
        _timer += Time::DeltaTime();
        // The saved volume is read again each frame, so a change of the setting during the fade is
        // taken up in the next step.
        SetMusicVolume(SavedMusicVolume() * std::clamp(_timer, 0.0f, 1.0f));
        co_await NextFrame();
    }
}

// Fades the music out over three seconds, starting from whatever volume the source has now. Each
// step multiplies the present volume, so the fall gets steeper as _timer grows. The saved volume
// is not touched, which lets IncreaseVolumn() bring the music back to it.
Routine AudioManager::LowerVolumn() {
    _timer = 0;
    while (_timer < 1) {
        float dt = Time::DeltaTime();
        // A third of the frame time is added, so _timer reaches 1 after 3 s. At 0.1 a 60 Hz frame
        // keeps 0.9 of the volume; a 30 Hz frame has exponent 2 and keeps 0.81, the same as two
        // short frames. The step that reaches 1 multiplies by 0, so the fade ends in full silence.
        _timer += dt / 3;
        AudioSource* music = BGMaudioSource.Get();
        float now = music ? music->volume : 0;
        // The step a 60 Hz frame takes, scaled to this frame's length: the same fade at any rate.
        SetMusicVolume(now * std::pow(1 - std::clamp(_timer, 0.0f, 1.0f), dt * 60.0f));
        co_await NextFrame();
    }
}

void AudioManager::SetMusicVolume(float volume) {
    if (AudioSource* music = BGMaudioSource.Get()) music->SetVolume(volume);
}

void AudioManager::ShowMuteState() {
    // A muted sound greys its slider's fill; the knob stays where the player left it, so
    // unmuting is one tap on the icon.
    auto show = [](Slider* slider, Image* icon, float volume, const SpriteRef& on, const SpriteRef& off) {
        // Each link from slider to fill may be unset; the bar then keeps its colour, and the icon
        // is still updated.
        GameObject* fill = slider && slider->fillRect ? slider->fillRect.Get()->gameObject() : nullptr;
        if (Image* bar = fill ? fill->GetComponent<Image>() : nullptr) bar->color = volume == 0 ? kMutedFill : kLiveFill;
        const SpriteRef& face = volume == 0 ? off : on;
        // An on or off sprite that is not set leaves the icon's present picture in place instead
        // of blanking it.
        if (icon && face.IsSet()) icon->sprite = face;
    };
    show(musicSlider.Get(), muteIcon.Get(), SavedMusicVolume(), musicOnSprite, musicOffSprite);
    show(effectsSlider.Get(), effectsMuteIcon.Get(), SavedEffectsVolume(), effectsOnSprite, effectsOffSprite);
}

// ---------------------------------------------------------------- SoundCue

void SoundCue::Describe(ClassBuilder<SoundCue>& c) {
    c.Field("onShow", &SoundCue::onShow);
    c.Operation("Play", &SoundCue::Play);
}
TINY_CLASS(SoundCue);

void SoundCue::Play(const std::string& clip) {
    // Without scene parts or an audio manager the cue does nothing, so an object carrying one also
    // works in a scene that has no sound.
    if (AudioManager* audio = uses_ ? uses_.Get<SceneParts>().Audio() : nullptr) audio->Play(clip);
}

void SoundCue::OnShow() {
    // An empty name means no sound on showing; passed on, it would be looked up in the sound table
    // like any other name.
    if (!onShow.empty()) Play(onShow);
}

}  // namespace game
