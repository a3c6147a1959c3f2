/*
 * Runs the audio manager inside a small headless game and checks music fades, mute buttons,
 * sliders, saved volumes and the reuse of effect sources, then scans the shipped JSON assets for
 * sound names that don't match the sound table. The fixture registers clips and a scene in memory,
 * and Start seeds the save record, loads it and then loads the scene, so the components wake up
 * with the chosen volume. After that a test steps frames with Frames or At and compares three
 * places that hold a volume: the source, the slider and SaveManager::data. The asset scan needs no
 * running game and works on the parsed files alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Codecs.h"
#include "engine/runtime/Time.h"
#include "engine/scene/AssetIndex.h"
#include "engine/ui/Slider.h"
#include "game/audio/AudioManager.h"
#include "game/core/GameManager.h"
#include "game/save/SaveManager.h"
#include "support/GameFixture.h"
#include "support/Wav.h"

using namespace engine;
using game::AudioManager;
using game::SaveManager;

namespace {

// The game manager, the audio manager with its music player and sound table, the settings
// slider, and a pop-up that plays a sound when shown.
const char* kMain = R"({"objects": [
  {"name": "GM", "components": [{"type": "GameManager", "audioManager": {"ref": 2}}]},
  {"id": 9, "name": "Audio", "components": [
     {"type": "AudioSource", "id": 1, "music": true, "loop": true, "volume": 0},
     {"type": "AudioManager", "id": 2, "BGMaudioSource": {"ref": 1}, "musicSlider": {"ref": 3},
     "effectsSlider": {"ref": 4}, "sounds": [
        {"_name": "BGM", "audio": "tune", "loop": true, "soundType": "BGM"},
        {"_name": "BGM", "audio": "other", "loop": true, "soundType": "BGM"},
        {"_name": "pop", "audio": "beep", "soundType": "SFX"}]}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Slider", "components": [{"type": "RectTransform", "sizeDelta": [300, 40]},
                                      {"type": "Slider", "id": 3, "fillRect": {"ref": 5},
                                       "onValueChanged": [{"target": {"ref": 9}, "call": "AudioManager.VolumnSlider"}]}],
     "children": [{"name": "Fill", "components": [{"type": "RectTransform", "id": 5}, {"type": "Image"}]}]},
    {"name": "Effects", "components": [{"type": "RectTransform", "sizeDelta": [300, 40]},
                                       {"type": "Slider", "id": 4, "fillRect": {"ref": 6},
                                        "onValueChanged": [{"target": {"ref": 9}, "call": "AudioManager.EffectsSlider"}]}],
     "children": [{"name": "Fill", "components": [{"type": "RectTransform", "id": 6}, {"type": "Image"}]}]},
    {"name": "LevelUp", "active": false, "components": [{"type": "SoundCue", "onShow": "pop"}]}]}]})";

class AudioManagerTest : public test::GameTest {
protected:
    // Clips and scene have to be registered before Start, because LoadNow looks the scene up by
    // name and the scene refers to its clips by name. The two music clips differ only in name,
    // which lets a test tell which of the two "BGM" entries was chosen.
    AudioManagerTest() {
        AssetIndex::Current().AddInMemory(AssetKind::Audio, "tune", test::Beep(10.0));
        AssetIndex::Current().AddInMemory(AssetKind::Audio, "other", test::Beep(10.0));
        AssetIndex::Current().AddInMemory(AssetKind::Audio, "beep", test::Beep(0.25));
        AddScene("GameManager", kMain);
    }
    // The save record is written and loaded before the scene, so the sliders and the music find
    // the wanted volume when they start. The effects volume is 1 in every test. The pointers are
    // fetched last because the objects exist only once the scene is loaded.
    void Start(float musicVolume) {
        store.SetString("save", R"({"BGMVolumn": )" + std::to_string(musicVolume) + R"(, "SFXVolumn": 1})");
        SaveManager::LoadGame();
        app->Scenes().LoadNow("GameManager", false);
        audio = Get<AudioManager>("Audio");
        music = Get<AudioSource>("Audio");
        slider = Get<Slider>("Canvas/Slider");
        ASSERT_NE(audio, nullptr);
    }
    // Runs frames until `seconds` of frame time have passed since the start.
    void At(double seconds) {
        while (Time::SinceStart() + 1e-9 < seconds) Frames(1);
    }

    AudioManager* audio = nullptr;
    AudioSource* music = nullptr;
    Slider* slider = nullptr;
};

}  // namespace

TEST_F(AudioManagerTest, MusicRisesFromSilenceToTheSettingInASecondAndHoldsIt) {
    Start(0.5f);
    Frames(1);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(music->clip.Name(), "tune") << "the first sound of that name";
    // One frame into a one-second rise to 0.5 gives about 0.5 / 60 = 0.008, so the music must
    // start near silence even though the slider already shows the full setting.
    EXPECT_LT(music->volume, 0.02f);
    EXPECT_FLOAT_EQ(slider->value, 0.5f);
    At(0.5);
    EXPECT_NEAR(music->volume, 0.25f, 0.02f);
    At(1.2);
    EXPECT_FLOAT_EQ(music->volume, 0.5f);
    At(4);
    EXPECT_FLOAT_EQ(music->volume, 0.5f);
    // Start writes a space after the colon, so this compact form is found only once the record has
    // been written back, still holding 0.5.
    EXPECT_FALSE(store.GetString("save").find("\"BGMVolumn\":0.5") == std::string::npos) << "unchanged";
}

TEST_F(AudioManagerTest, TheSliderSetsTheMusicAtOnceAndTheRunningFadeFollowsIt) {
    Start(1);
    At(0.3);
    slider->SetValue(0.8f);
    EXPECT_FLOAT_EQ(music->volume, 0.8f);
    EXPECT_FLOAT_EQ(SaveManager::data->BGMVolumn, 0.8f);
    EXPECT_NE(store.GetString("save").find("\"BGMVolumn\":0.8"), std::string::npos) << "saved";
    Frames(1);
    // The fade scales the current setting by its progress. At 0.3 s plus one frame, progress is
    // about 0.32, so the volume drops from the 0.8 just set to about 0.256 and then climbs again.
    EXPECT_NEAR(music->volume, 0.8f * 0.32f, 0.02f) << "the fade goes on with the new setting";
    At(2);
    EXPECT_FLOAT_EQ(music->volume, 0.8f);
}

TEST_F(AudioManagerTest, MuteTogglesBetweenSilenceAndFullVolumeLeavingTheSliderAlone) {
    Start(1);
    // By 3.5 s the opening rise is over, so no running fade overwrites the volumes checked below.
    At(3.5);
    slider->SetValue(0.3f);
    audio->VolumnButton();
    EXPECT_FLOAT_EQ(SaveManager::data->BGMVolumn, 0);
    EXPECT_FLOAT_EQ(music->volume, 0);
    audio->VolumnButton();
    EXPECT_FLOAT_EQ(SaveManager::data->BGMVolumn, 1) << "full volume, not the slider's 0.3";
    EXPECT_FLOAT_EQ(music->volume, 1);
    EXPECT_FLOAT_EQ(slider->value, 0.3f);
    // A slider at exactly 0 counts as muted.
    slider->SetValue(0);
    audio->VolumnButton();
    EXPECT_FLOAT_EQ(SaveManager::data->BGMVolumn, 1);
}

TEST_F(AudioManagerTest, TheFadeOutSilencesTheMusicButKeepsTheSetting) {
    Start(0.6f);
    At(3.5);
    // The fade changes only the source's volume. It is sampled 1.5 s in, when it must be partway
    // down, and 3.5 s in, when it must be silent.
    audio->LowerBGMolumn();
    At(5);
    EXPECT_GT(music->volume, 0.0f);
    EXPECT_LT(music->volume, 0.6f);
    At(7);
    EXPECT_FLOAT_EQ(music->volume, 0);
    EXPECT_FLOAT_EQ(SaveManager::data->BGMVolumn, 0.6f);
    // A finished fade must not keep holding the source at zero: the slider takes effect at once,
    // with no frame run in between.
    slider->SetValue(0.4f);
    EXPECT_FLOAT_EQ(music->volume, 0.4f);
}

// The fade-out falls as fast on a 120 Hz or a 30 Hz display as on a 60 Hz one.
TEST_F(AudioManagerTest, TheFadeOutTakesTheSameTimeAtEveryFrameRate) {
    Start(1);
    At(3.5);
    // Measures one fade-out at a given frame rate and returns the volume left after the given
    // number of seconds. Each call begins at full volume, waits for its own fade to finish and
    // puts the step back to 1/60, so one measurement can't disturb the next.
    auto heardAfter = [&](double hz, double seconds) {
        auto& platform = static_cast<engine::HeadlessPlatform&>(app->GetPlatform());
        slider->SetValue(0.5f);  // a change, so the music is set again
        slider->SetValue(1);
        platform.SetStep(1.0 / hz);
        audio->LowerBGMolumn();
        double from = Time::SinceStart();
        At(from + seconds);
        float heard = music->volume;
        At(from + 3.2);  // the fade has ended
        platform.SetStep(1.0 / 60);
        return heard;
    };
    float at60 = heardAfter(60, 0.2);
    // These bounds make sure the sample falls in the middle of the fade. At either end, all rates
    // would agree whatever the fade did per frame.
    ASSERT_GT(at60, 0.05f);
    ASSERT_LT(at60, 0.95f);
    // The same 0.2 s takes 6 frames at 30 Hz, 12 at 60, 24 at 120 and 48 at 240, so a fade that
    // dropped a fixed share per frame would miss the 25% tolerance.
    for (double hz : {30.0, 120.0, 240.0}) EXPECT_NEAR(heardAfter(hz, 0.2), at60, at60 * 0.25f) << hz << " Hz";
}

TEST_F(AudioManagerTest, EffectsPlayByNameAtTheSavedVolumeOnSourcesUsedAgainOnceDone) {
    Start(1);
    audio->Play("pop");
    audio->Play("pop");
    EXPECT_EQ(audio->EffectSourceCount(), 2u) << "two at once need two sources";
    // Thirty frames of 1/60 s make 0.5 s, twice the length of the clip, so both sources are free
    // for the next call.
    Frames(30);  // both are over (0.25 s)
    audio->Play("pop");
    EXPECT_EQ(audio->EffectSourceCount(), 2u);
    audio->Play("Pop");
    EXPECT_TRUE(log.Contains("No Music Found")) << "names are compared exactly";
    EXPECT_EQ(audio->EffectSourceCount(), 2u);

    // A cue on a pop-up plays through the game manager's audio manager when it is shown.
    Frames(30);
    Find("Canvas/LevelUp")->SetActive(true);
    Frames(1);
    int playing = 0;
    // Effect sources sit on the same object as the music source, so the music is left out of the
    // count. The 30 frames before the pop-up let the previous effect end, which leaves the cue's
    // sound as the one playing.
    for (auto& c : Find("Audio")->Components())
        if (auto* s = dynamic_cast<AudioSource*>(c.get()); s && s != music && s->IsPlaying()) ++playing;
    EXPECT_EQ(playing, 1);
}

namespace {

// Every sound name the shipped content asks for: actions and animation events that call
// Play with a name, sounds played when an object shows, and the sound a heart lands with.
void SoundsAskedFor(const Json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        auto call = j.find("call");
        auto arg = j.find("arg");
        if (call != j.end() && arg != j.end() && call->is_string() && arg->is_string() &&
            (*call == "AudioManager.Play" || *call == "SoundCue.Play"))
            out.insert(arg->get<std::string>());
        // An empty string in these fields means no sound, so it is not counted as a request.
        for (const char* field : {"onShow", "landSound"})
            if (auto f = j.find(field); f != j.end() && f->is_string() && !f->get<std::string>().empty())
                out.insert(f->get<std::string>());
        for (const auto& [key, value] : j.items()) SoundsAskedFor(value, out);
    } else if (j.is_array()) {
        for (const Json& value : j) SoundsAskedFor(value, out);
    }
}

}  // namespace

TEST(ShippedSoundsTest, EverySoundOfTheTableIsPlayedSomewhereAndEveryNameAskedForIsInTheTable) {
    namespace fs = std::filesystem;
    const fs::path assets = TEST_ASSETS_DIR;
    std::set<std::string> asked;
    Json table;
    for (const char* folder : {"scenes", "templates", "anim"})
        for (const auto& entry : fs::recursive_directory_iterator(assets / folder)) {
            if (entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path());
            Json j = Json::parse(in);
            SoundsAskedFor(j, asked);
            // A std::function is used because the lambda calls itself. It captures the table by
            // reference, and if several audio managers were found the last one visited would win.
            std::function<void(const Json&)> findTable = [&](const Json& n) {
                if (n.is_object()) {
                    if (n.value("type", "") == "AudioManager" && n.contains("sounds")) table = n["sounds"];
                    for (const auto& [k, v] : n.items()) findTable(v);
                } else if (n.is_array()) {
                    for (const Json& v : n) findTable(v);
                }
            };
            findTable(j);
        }
    // Without this stop, an absent table would leave the first loop below with nothing to check.
    ASSERT_TRUE(table.is_array() && !table.empty()) << "the main scene has a sound table";
    std::set<std::string> names;
    for (const Json& sound : table) {
        std::string name = sound.value("_name", "");
        // The name is recorded before the music is skipped, so content that asks for "BGM" by name
        // still passes the second check.
        names.insert(name);
        // The audio manager starts the music itself.
        if (name == "BGM") continue;
        EXPECT_TRUE(asked.count(name)) << "the sound \"" << name << "\" is in the table but nothing plays it";
    }
    for (const std::string& name : asked) EXPECT_TRUE(names.count(name)) << "\"" << name << "\" is asked for but not in the table";
}

TEST_F(AudioManagerTest, TheEffectsSliderSetsPlayingAndLaterEffectsAndMuteGreysItsSlider) {
    Start(1);
    Frames(1);
    Slider* effects = Get<Slider>("Canvas/Effects");
    EXPECT_FLOAT_EQ(effects->value, 1) << "from the record";
    audio->Play("pop");
    std::vector<AudioSource*> sources;
    audio->gameObject()->GetComponentsInChildren(sources, true);
    // The music source is part of the scene and the effect source is added by Play, so the newest
    // one is expected last. The assertion below confirms it isn't the music.
    AudioSource* playing = sources.back();
    ASSERT_NE(playing, music);
    effects->SetValue(0.4f);
    EXPECT_FLOAT_EQ(SaveManager::data->SFXVolumn, 0.4f);
    EXPECT_NE(store.GetString("save").find("\"SFXVolumn\":0.4"), std::string::npos) << "saved";
    EXPECT_FLOAT_EQ(playing->volume, 0.4f) << "a sound already playing follows";
    Image* fill = Get<Image>("Canvas/Effects/Fill");
    // Taken while nothing is muted. Both fills are declared alike in the scene, so this one colour
    // serves as the reference for either slider.
    Color live = fill->color;

    audio->EffectsButton();
    EXPECT_FLOAT_EQ(SaveManager::data->SFXVolumn, 0);
    EXPECT_FLOAT_EQ(playing->volume, 0);
    EXPECT_FLOAT_EQ(effects->value, 0.4f) << "the knob stays";
    EXPECT_NE(fill->color, live) << "muted: the slider is greyed";
    EXPECT_EQ(Get<Image>("Canvas/Slider/Fill")->color, live) << "the music's slider is not";
    // Unlike the music button, which returns to 1, this one returns to the slider's 0.4. That is
    // why the knob must not move while muted.
    audio->EffectsButton();
    EXPECT_FLOAT_EQ(SaveManager::data->SFXVolumn, 0.4f) << "back at the slider's level";
    EXPECT_EQ(fill->color, live);

    audio->VolumnButton();
    EXPECT_NE(Get<Image>("Canvas/Slider/Fill")->color, live) << "muted music greys its own slider";
    EXPECT_EQ(fill->color, live);
}
