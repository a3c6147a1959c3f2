#pragma once
// The game's music and sound effects, played by name from a table of sounds, and the music
// volume: a fade-in whenever music starts, a fade-out and fade-in that actions can start,
// the volume slider and the mute button of the settings panel.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/runtime/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/core/GameServices.h"

namespace game {

class AudioManager : public engine::Behaviour {
public:
    struct Sound {
        enum class SoundType { BGM = 0, SFX = 1 };
        std::string _name;
        engine::AudioClipRef audio;
        bool loop = false;
        SoundType soundType = SoundType::SFX;
        static void Describe(engine::RecordBuilder<Sound>& r);
    };

    engine::Ref<engine::AudioSource> BGMaudioSource;
    float _timer = 0;
    std::vector<Sound> sounds;
    engine::Ref<engine::Slider> musicSlider;
    // The mute button's face: the music icon, or the muted one while the music is off.
    engine::Ref<engine::Image> muteIcon;
    engine::SpriteRef musicOnSprite;
    engine::SpriteRef musicOffSprite;
    // The same for the sound effects.
    engine::Ref<engine::Slider> effectsSlider;
    engine::Ref<engine::Image> effectsMuteIcon;
    engine::SpriteRef effectsOnSprite;
    engine::SpriteRef effectsOffSprite;

    void Play(const std::string& clip);
    void SetupSlider();
    void VolumnSlider();
    void VolumnButton();
    void EffectsSlider();
    void EffectsButton();
    void IncreaseBGMVolumn();
    void LowerBGMolumn();

    void OnFirstRun() override;

    // The effect sources made so far (finished ones are used again).
    size_t EffectSourceCount() const { return effects_.size(); }

    static void Describe(engine::ClassBuilder<AudioManager>& c);

private:
    engine::Routine IncreaseVolumn();
    engine::Routine LowerVolumn();
    void SetMusicVolume(float volume);
    void ShowMuteState();
    void SetEffectsVolume(float volume);

    std::vector<engine::Ref<engine::AudioSource>> effects_;
    // The volumes kept in the record (full before there is one).
    float SavedMusicVolume() const;
    float SavedEffectsVolume() const;
    SaveManager::Data* Saved() const;
    // The record that keeps the volumes.
    Uses<SavedRecord> uses_;
};

// Plays a named sound through the game's audio manager: from an animation event or an
// action of the object it sits on, or whenever its object is shown (`onShow`).
class SoundCue : public engine::Behaviour {
public:
    std::string onShow;
    void Play(const std::string& clip);
    void OnShow() override;
    static void Describe(engine::ClassBuilder<SoundCue>& c);

private:
    // The audio manager that plays it.
    Uses<SceneParts> uses_;
};

}  // namespace game

TINY_ENUM(game::AudioManager::Sound::SoundType, {"BGM", 0}, {"SFX", 1});
