#include "game/audio/AudioManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Time.h"
#include "game/core/GameManager.h"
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
    c.Operation("Play", &AudioManager::Play);
    c.Operation("SetupSlider", &AudioManager::SetupSlider);
    c.Operation("VolumnSlider", &AudioManager::VolumnSlider);
    c.Operation("VolumnButton", &AudioManager::VolumnButton);
    c.Operation("IncreaseBGMVolumn", &AudioManager::IncreaseBGMVolumn);
    c.Operation("LowerBGMolumn", &AudioManager::LowerBGMolumn);
}
TINY_CLASS(AudioManager);

namespace {

float SavedMusicVolume() { return SaveManager::data ? SaveManager::data->BGMVolumn : 1.0f; }
float SavedEffectsVolume() { return SaveManager::data ? SaveManager::data->SFXVolumn : 1.0f; }

}  // namespace

void AudioManager::OnFirstRun() {
    Play("BGM");
    SetupSlider();
}

void AudioManager::Play(const std::string& clip) {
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
        StartRoutine(IncreaseVolumn());
        return;
    }
    // An effect gets a source of its own; one whose sound has ended is used again rather
    // than left on the object for good.
    AudioSource* source = nullptr;
    for (Ref<AudioSource>& s : effects_)
        if (AudioSource* a = s.Get(); a && !a->IsPlaying()) {
            source = a;
            break;
        }
    if (!source) {
        source = gameObject()->AddComponent<AudioSource>();
        effects_.emplace_back(source);
    }
    source->SetVolume(SavedEffectsVolume());
    source->clip = found->audio;
    source->loop = found->loop;
    source->Play();
}

void AudioManager::SetupSlider() {
    if (Slider* slider = musicSlider.Get()) slider->SetValueWithoutNotify(SavedMusicVolume());
    ShowMuteState();
}

void AudioManager::VolumnSlider() {
    Slider* slider = musicSlider.Get();
    if (!slider || !SaveManager::data) return;
    SetMusicVolume(slider->value);
    SaveManager::data->BGMVolumn = slider->value;
    SaveManager::SaveGame();
    ShowMuteState();
}

void AudioManager::VolumnButton() {
    if (!SaveManager::data) return;
    float& setting = SaveManager::data->BGMVolumn;
    setting = setting == 0 ? 1.0f : 0.0f;
    SetMusicVolume(setting);
    ShowMuteState();
}

void AudioManager::IncreaseBGMVolumn() { StartRoutine(IncreaseVolumn()); }
void AudioManager::LowerBGMolumn() { StartRoutine(LowerVolumn()); }

Routine AudioManager::IncreaseVolumn() {
    _timer = 0;
    while (_timer < 3) {
        _timer += Time::DeltaTime();
        SetMusicVolume(SavedMusicVolume() * std::clamp(_timer, 0.0f, 1.0f));
        co_await NextFrame();
    }
}

Routine AudioManager::LowerVolumn() {
    _timer = 0;
    while (_timer < 1) {
        _timer += Time::DeltaTime() / 3;
        AudioSource* music = BGMaudioSource.Get();
        float now = music ? music->volume : 0;
        SetMusicVolume(now * (1 - std::clamp(_timer, 0.0f, 1.0f)));
        co_await NextFrame();
    }
}

void AudioManager::SetMusicVolume(float volume) {
    if (AudioSource* music = BGMaudioSource.Get()) music->SetVolume(volume);
}

void AudioManager::ShowMuteState() {
    Image* icon = muteIcon.Get();
    if (!icon) return;
    const SpriteRef& face = SavedMusicVolume() == 0 ? musicOffSprite : musicOnSprite;
    if (face.IsSet()) icon->sprite = face;
}

// ---------------------------------------------------------------- SoundCue

void SoundCue::Describe(ClassBuilder<SoundCue>& c) {
    c.Field("onShow", &SoundCue::onShow);
    c.Operation("Play", &SoundCue::Play);
}
TINY_CLASS(SoundCue);

void SoundCue::Play(const std::string& clip) {
    GameManager* gm = GameManager::instance;
    if (AudioManager* audio = gm ? gm->audioManager.Get() : nullptr) audio->Play(clip);
}

void SoundCue::OnShow() {
    if (!onShow.empty()) Play(onShow);
}

}  // namespace game
