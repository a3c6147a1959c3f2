/*
 * Checks sound from file bytes to speaker output: header parsing on hand-built WAV and Ogg data,
 * playback timing through scene components, clips and devices that come late, and the limiter on
 * the final mix. The component tests load a small scene, call AudioSource or AudioDevice, step
 * time with Frames and ask what is playing. With no device open, playback is followed by timing
 * alone, so those tests need no audio hardware. Device state, the clip cache and the pending flag
 * are reached through static calls, so the fixtures reset them around a test. Tests that need a
 * working device choose SDL's driver through the environment before opening, and skip when SDL
 * lacks it.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/MixLimiter.h"
#include "engine/audio/SoundHeader.h"
#include "engine/scene/Arrivals.h"
#include "engine/scene/Instantiate.h"
#include "support/EngineFixture.h"
#include "support/Wav.h"

using namespace engine;
namespace fs = std::filesystem;
using test::Beep;
using test::Fmt;
using test::Le;
using test::Riff;
using test::RiffChunk;

namespace {

// Builds one Ogg page with its sequence number and checksum left at zero, so it suits a reader
// that checks neither. The segment count is a single byte, which limits the body to 255 segments,
// or 65024 bytes.
std::string OggPage(uint64_t granule, uint32_t serial, const std::string& body) {
    std::string segments;
    size_t left = body.size();
    do {
        // Ogg gives a packet's length as a run of 255s closed by a smaller value. A 300-byte body
        // becomes 255, 45; one of exactly 255 bytes becomes 255, 0, and an empty body a single 0.
        // Stopping on n < 255 rather than on left == 0 is what adds that closing 0.
        size_t n = left < 255 ? left : 255;
        segments += static_cast<char>(n);
        left -= n;
        if (n < 255) break;
    } while (true);
    return std::string("OggS") + '\0' + '\0' + Le(granule, 8) + Le(serial, 4) + Le(0, 4) + Le(0, 4) +
           static_cast<char>(segments.size()) + segments + body;
}

// The 30-byte Vorbis identification packet: version 0, channel count, sample rate, three bitrates
// left at zero, then the block sizes and the framing bit. Length is worked out from the rate given
// here and the page positions.
std::string VorbisId(int channels, int rate) {
    return std::string("\x01vorbis") + Le(0, 4) + static_cast<char>(channels) + Le(rate, 4) + std::string(12, '\0') + "\xB8\x01";
}

// Two seconds of Vorbis at 44.1 kHz, with a second stream whose positions must not count.
std::string TwoSecondOgg() {
    // The length is the last usable position over the rate: 88200 / 44100 = 2.0 s. Counting serial
    // 9 would give 999999 / 44100, about 22.7 s. The closing page has all position bits set, Ogg's
    // mark for a page on which no packet ends, so it must be passed over in favour of the 88200
    // before it.
    return OggPage(0, 7, VorbisId(2, 44100)) + OggPage(0, 7, "\x03vorbis comments") + OggPage(22050, 7, "audio") +
           OggPage(999999, 9, "another stream") + OggPage(88200, 7, "audio") + OggPage(~uint64_t{0}, 7, "unfinished");
}

class AudioTest : public test::EngineTest {
protected:
    // Runs before each test body. The device is closed, both volumes go back to 1 and the cache is
    // emptied first, so a clip or a volume left by an earlier test cannot show up here. "beep"
    // lasts 0.25 s and "tune" 1 s; the frame counts in the tests rest on these lengths.
    AudioTest() {
        AudioDevice::Close();
        AudioDevice::SetMusicVolume(1);
        AudioDevice::SetEffectsVolume(1);
        AudioClip::ClearCache();
        AssetIndex::Current().AddInMemory(AssetKind::Audio, "beep", Beep());
        AssetIndex::Current().AddInMemory(AssetKind::Audio, "tune", Beep(1.0));
    }
    // The app goes first, so the scene's sources are gone before the device is closed and the
    // cached clips are dropped.
    ~AudioTest() override {
        app.reset();
        AudioDevice::Close();
        AudioClip::ClearCache();
    }

    // Loads a scene with one object holding one AudioSource and returns that source. The text in
    // fields is pasted after a comma, so it must hold at least one JSON member. It replaces the
    // default, so a caller that still wants a clip names it again.
    AudioSource* Speaker(const std::string& fields = R"("clip": "beep")") {
        LoadSceneText("S", R"({"objects": [{"name": "Speaker", "components": [{"type": "AudioSource", )" + fields + "}]}]}");
        return Get<AudioSource>("Speaker");
    }
};

}  // namespace

TEST(SoundHeaderTest, ReadsTheLengthOfWavAndOggFromTheHeader) {
    struct Case {
        const char* what;
        std::string bytes;
        double seconds;
        int channels;
    };
    // Seconds are data bytes over bytes per second. The stereo case has 22050 / (22050 * 2 * 1) =
    // 0.5 and the float case 4000 / (1000 * 4) = 1.0. The case with the oversized length counts
    // the 4000 bytes present: 4000 / (8000 * 2) = 0.25. Cutting three bytes off the Ogg data harms
    // just its closing page, so the 88200 position still decides.
    const Case cases[] = {
        {"16-bit mono", Beep(0.25), 0.25, 1},
        {"8-bit stereo after an odd-sized chunk", Riff(RiffChunk("LIST", "odd") + Fmt(1, 2, 22050, 8) + RiffChunk("data", std::string(22050, 'x'))), 0.5, 2},
        {"32-bit float", Riff(Fmt(3, 1, 1000, 32) + RiffChunk("data", std::string(4000, '\0'))), 1.0, 1},
        // A writer that left the sizes unfinished, or a cut-off file: what is there plays.
        {"data size past the end", Riff(Fmt(1, 1, 8000, 16)) + "data" + Le(0xFFFFFFFF, 4) + std::string(4000, '\0'), 0.25, 1},
        {"Ogg Vorbis", TwoSecondOgg(), 2.0, 2},
        {"Ogg with its last page cut off", TwoSecondOgg().substr(0, TwoSecondOgg().size() - 3), 2.0, 2},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so the message printed on failure cannot come from the
        // case before.
        std::string error;
        auto h = SoundHeader::Read(c.bytes, error);
        ASSERT_TRUE(h) << c.what << ": " << error;
        EXPECT_NEAR(h->seconds, c.seconds, 1e-9) << c.what;
        EXPECT_EQ(h->channels, c.channels) << c.what;
    }
}

TEST(SoundHeaderTest, RefusesDamagedFilesWithAReason) {
    const std::string fmt = Fmt(1, 1, 8000, 16);
    const std::string data = RiffChunk("data", std::string(100, '\0'));
    struct Case {
        std::string bytes;
        const char* reason;
    };
    // Each case breaks one thing and names a fragment of the message it must cause, so a file
    // refused for some other reason fails the test. The order of chunks matters as well as their
    // presence: sound data ahead of its format is refused, since its length cannot be worked out
    // yet.
    const Case cases[] = {
        {"", "empty"},
        {"just some text, not a sound", "neither"},
        {Riff(data), "before its format"},
        {Riff(fmt), "no data chunk"},
        {Riff(RiffChunk("fmt ", "short") + data), "too short"},
        {Riff(Fmt(0x55, 1, 8000, 16) + data), "cannot decode"},  // MP3 inside WAV
        {Riff(Fmt(1, 0, 8000, 16) + data), "implausible"},
        {Riff(fmt + RiffChunk("data", "")), "no sound data"},
        {Beep().substr(0, 40), "no data chunk"},  // cut off after the format
        {OggPage(0, 1, "OpusHead and more bytes"), "not Vorbis"},
        {OggPage(0, 7, VorbisId(2, 44100)), "without sound"},
        {"OggS and then garbage", "damaged"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(SoundHeader::Read(c.bytes, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << "wanted \"" << c.reason << "\", got \"" << error << "\"";
    }
}

// Reading a clip's length needs its header but no open device. The second Load must return the
// same pointer, which shows that it came from the cache and was not read again.
TEST_F(AudioTest, ClipsLoadOnceFromMemoryWithoutADevice) {
    EXPECT_FALSE(AudioDevice::Open(true)) << "headless runs never open a device";
    EXPECT_FALSE(AudioDevice::IsOpen());
    auto clip = AudioClip::Load("beep");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->Duration(), 0.25, 1e-9);
    EXPECT_EQ(AudioClip::Load("beep"), clip);
}

// The counts hold for a frame step between 1/72 s and 1/48 s: 12 frames must fall short of the
// 0.25 s clip and 18 must outlast it. A changed step outside that range needs new counts
// throughout the timing tests.
TEST_F(AudioTest, PlayLastsForTheClipLengthAndLoopsUntilStopped) {
    AudioSource* s = Speaker();
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->IsPlaying()) << "no playOnShow";
    // The first start goes through the operation's name, as data-driven callers do it; the later
    // ones call the method directly.
    ASSERT_TRUE(CallOperation(*s, "Play", {}));
    EXPECT_TRUE(s->IsPlaying());
    Frames(12);
    EXPECT_TRUE(s->IsPlaying());
    Frames(6);
    EXPECT_FALSE(s->IsPlaying()) << "18 frames outlast a 0.25 s clip";
    EXPECT_EQ(AudioDevice::PlayingCount(), 0);

    // Play again restarts from the beginning; a one-shot over it keeps the source busy.
    s->Play();
    Frames(12);
    // The 24 frames since the first Play would have outlasted the clip, so still playing after the
    // next 12 proves the restart.
    s->Play();
    Frames(12);
    EXPECT_TRUE(s->IsPlaying());
    s->PlayOneShot();
    // The restarted sound has now run 18 frames and is over, while the one-shot is at 6. The
    // source counts as playing as long as either voice lasts, so it falls silent after 12 more.
    Frames(6);
    EXPECT_TRUE(s->IsPlaying()) << "the one-shot still plays";
    Frames(12);
    EXPECT_FALSE(s->IsPlaying());

    s->loop = true;
    s->Play();
    // More than six clip lengths, since 18 frames already outlast one.
    Frames(120);
    EXPECT_TRUE(s->IsPlaying());
    s->Stop();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(AudioDevice::PlayingCount(), 0);
}

// Follows one source through show, hide, show and destroy. The count of 2 is the looping music
// plus a one-shot of another clip; hiding must end both, not just the voice that Play started.
TEST_F(AudioTest, HidingOrDestroyingTheObjectStopsItsSounds) {
    AudioSource* s = Speaker(R"("clip": "tune", "loop": true, "music": true, "playOnShow": true)");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->IsPlaying()) << "playOnShow starts with the scene";
    s->PlayOneShot(AudioClipRef("beep"));
    EXPECT_EQ(AudioDevice::PlayingCount(), 2);

    Find("Speaker")->SetActive(false);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(AudioDevice::PlayingCount(), 0);
    s->Play();
    EXPECT_FALSE(s->IsPlaying()) << "a hidden source stays silent";

    Find("Speaker")->SetActive(true);
    // The Play made while hidden was dropped, not saved up; it is playOnShow that starts the sound
    // here.
    EXPECT_TRUE(s->IsPlaying()) << "shown again, it starts again";
    DestroyNow(Find("Speaker"));
    // The source is destroyed with its object, so s must not be used from here on; the device
    // count is asked instead.
    EXPECT_EQ(AudioDevice::PlayingCount(), 0);
}

TEST_F(AudioTest, OneMusicAtATime) {
    LoadSceneText("S", R"({"objects": [
      {"name": "A", "components": [{"type": "AudioSource", "clip": "tune", "music": true, "loop": true, "playOnShow": true}]},
      {"name": "B", "components": [{"type": "AudioSource", "clip": "beep", "music": true}]},
      {"name": "C", "components": [{"type": "AudioSource", "clip": "beep"}]}]})");
    auto* a = Get<AudioSource>("A");
    auto* b = Get<AudioSource>("B");
    auto* c = Get<AudioSource>("C");
    // The effect starts before the second music, so the check below shows that replacing music
    // leaves a running effect alone. A was already playing through playOnShow.
    c->Play();
    b->Play();
    EXPECT_FALSE(a->IsPlaying()) << "new music replaces the old";
    EXPECT_TRUE(b->IsPlaying());
    EXPECT_TRUE(c->IsPlaying()) << "effects are not music";
}

// One table serves the source, music and effects volumes, which share the range 0 to 1. A volume
// of 4 in the scene data is brought down to 1 without any setter being called by the test.
TEST_F(AudioTest, VolumesAreClamped) {
    AudioSource* s = Speaker(R"("clip": "beep", "volume": 4)");
    EXPECT_EQ(s->volume, 1.0f) << "clamped when created";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Not-a-number compares false with everything, so an ordinary clamp would let it through; the
    // rule here is that it becomes 0.
    const std::pair<float, float> cases[] = {{0.3f, 0.3f}, {1.5f, 1.0f}, {-0.2f, 0.0f}, {nan, 0.0f}};
    for (auto [in, out] : cases) {
        s->SetVolume(in);
        EXPECT_EQ(s->volume, out) << in;
        AudioDevice::SetMusicVolume(in);
        EXPECT_EQ(AudioDevice::MusicVolume(), out) << in;
        AudioDevice::SetEffectsVolume(in);
        EXPECT_EQ(AudioDevice::EffectsVolume(), out) << in;
    }
    // Muted or not, a sound still runs its length: the game's timing never depends on volume.
    s->Play();
    s->SetVolume(0.5f);
    EXPECT_TRUE(s->IsPlaying());
}

// Covers three ways to have no sound: a name the index does not know, a clip with a damaged
// header, and no clip at all. The capture starts before the scene loads, so the damaged clip's
// message from loading is in it, and the single line allowed per source covers loading and playing
// together.
TEST_F(AudioTest, MissingOrDamagedClipsAreLoggedOnceAndStaySilent) {
    AssetIndex::Current().AddInMemory(AssetKind::Audio, "broken", Riff(RiffChunk("fmt ", "short")));
    LogCapture log;
    LoadSceneText("S", R"({"objects": [
      {"name": "Missing", "components": [{"type": "AudioSource"}]},
      {"name": "Broken", "components": [{"type": "AudioSource", "clip": "broken"}]},
      {"name": "Unset", "components": [{"type": "AudioSource"}]}]})");
    EXPECT_TRUE(log.Contains("format chunk is too short"));
    // Set after loading, so the unknown name is first met when the source plays.
    Get<AudioSource>("Missing")->clip = AudioClipRef("nowhere");
    for (const char* name : {"Missing", "Broken", "Unset"}) {
        AudioSource* s = Get<AudioSource>(name);
        // Three attempts by two routes: a source that has reported its clip must keep quiet on
        // both Play and PlayOneShot.
        s->Play();
        s->PlayOneShot();
        s->Play();
        EXPECT_FALSE(s->IsPlaying()) << name;
        EXPECT_EQ(log.Count(std::string("AudioSource on ") + name), 1u) << name << ": logged once, not on every play";
    }
    EXPECT_TRUE(log.Contains("\"nowhere\""));
    EXPECT_EQ(AudioDevice::PlayingCount(), 0);
}

// The browser fetches the music after the first frame: the index lists it, its file comes
// later. A source asked to play it meanwhile starts once it has come, says nothing untrue
// while it waits, and forgets it when stopped; one still missing when nothing more is on its
// way is lost, said once.
class LateAudioTest : public AudioTest {
protected:
    // Lists two clips whose files do not exist yet, then marks files as pending, so a failed read
    // means "wait" rather than "lost". The process id in the folder name keeps test runs going on
    // side by side apart. The index must be written before Open reads it.
    LateAudioTest() {
        folder_ = fs::temp_directory_path() / ("tiny-isles-late-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "audio");
        std::ofstream(folder_ / "index.json") << R"({"audio": {"late": "audio/late.wav", "never": "audio/never.wav"}})";
        AssetIndex::Current().Open(folder_.string());
        Arrivals::SetPending(true);
    }
    // The pending flag outlives the fixture, so it is cleared here; left on, it would make missing
    // clips in later tests look merely late.
    ~LateAudioTest() override {
        Arrivals::SetPending(false);
        fs::remove_all(folder_);
    }
    // The temporary stream closes at the end of its statement, so the whole file is on disk before
    // Arrived announces it. Announcing first could let a source read a missing or half-written
    // file.
    void Arrive(const char* file, const std::string& bytes) {
        std::ofstream(folder_ / "audio" / file, std::ios::binary) << bytes;
        Arrivals::Arrived();
    }
    fs::path folder_;
};

TEST_F(LateAudioTest, AClipStillOnItsWayPlaysOnceItArrives) {
    LogCapture log;
    LoadSceneText("S", R"({"objects": [
      {"name": "Music", "components": [{"type": "AudioSource", "clip": "late", "loop": true, "music": true}]},
      {"name": "Stopped", "components": [{"type": "AudioSource", "clip": "late"}]}]})");
    AudioSource* music = Get<AudioSource>("Music");
    AudioSource* stopped = Get<AudioSource>("Stopped");
    music->Play();
    stopped->Play();
    // Stop has no voice to end here; it must withdraw the waiting request instead, or the clip
    // would start on arrival.
    stopped->Stop();
    Frames(3);
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_FALSE(log.Contains("AudioSource on")) << "not lost, only not here yet";
    EXPECT_FALSE(log.Contains("cannot read"));

    Arrive("late.wav", Beep(1.0));
    // The waiting source starts by itself within one frame of the arrival, with no second Play.
    Frames(1);
    EXPECT_TRUE(music->IsPlaying()) << "started when it came";
    EXPECT_FALSE(stopped->IsPlaying()) << "stopped before it came: stays stopped";
}

TEST_F(LateAudioTest, AClipMissingOnceEverythingHasArrivedIsLost) {
    LogCapture log;
    AudioSource* s = Speaker(R"("clip": "never")");
    s->Play();
    Frames(1);
    // Nothing more is pending, yet the file that arrives is a different one. That arrival makes
    // the source look again, and as "never" is still absent with nothing on its way, it is given
    // up and logged.
    Arrivals::SetPending(false);
    Arrive("late.wav", Beep(1.0));
    Frames(2);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(log.Count("AudioSource on Speaker: the clip \"never\" cannot be loaded"), 1u);
    s->Play();
    Frames(2);
    EXPECT_EQ(log.Count("AudioSource on Speaker"), 1u) << "said once";
}

// Only unpaused frames count: 6 before and 6 after make 12, short of the clip's end, and 6 more
// make 18, past it. Had the 120 paused frames counted, the sound would have been over at the first
// check.
TEST_F(AudioTest, PausingHoldsEverySoundWhereItIs) {
    AudioSource* s = Speaker();
    s->Play();
    Frames(6);
    AudioDevice::SetPaused(true);
    Frames(120);
    EXPECT_TRUE(s->IsPlaying());
    AudioDevice::SetPaused(false);
    Frames(6);
    EXPECT_TRUE(s->IsPlaying());
    Frames(6);
    EXPECT_FALSE(s->IsPlaying());
}

// The window opens the device beside its first frames: what the game asked for meanwhile
// is heard once it is open, as if the device had been there all along.
TEST_F(AudioTest, SoundsAskedForWhileTheDeviceOpensStartOnItOnceOpen) {
    // Set before opening starts, because SDL chooses its driver while audio is being initialised.
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // a device that plays into nothing
    AudioDevice::OpenSoon(false);
    EXPECT_TRUE(AudioDevice::IsOpening());
    auto tune = AudioClip::Load("tune");
    auto beep = AudioClip::Load("beep");
    ASSERT_TRUE(tune && beep);
    // The last two arguments are loop and music. A voice id is valid before any device exists, so
    // the ids taken here can be asked about after the opening.
    AudioDevice::VoiceId replacedMusic = AudioDevice::Play(*tune, 1, true, true);
    AudioDevice::VoiceId over = AudioDevice::Play(*beep, 1, false, false);
    Frames(20);  // the one-shot beep has ended by its timing
    // Being music, this takes the place of the first tune, which must then not reach the device
    // even though it loops.
    AudioDevice::VoiceId music = AudioDevice::Play(*tune, 0.5f, true, true);
    AudioDevice::VoiceId loop = AudioDevice::Play(*beep, 1, true, false);
    AudioDevice::VoiceId shot = AudioDevice::Play(*beep, 1, false, false);
    AudioDevice::VoiceId stopped = AudioDevice::Play(*beep, 1, true, false);
    AudioDevice::Stop(stopped);
    EXPECT_FALSE(AudioDevice::OnDevice(music)) << "nothing is on a device before it is open";
    // Returns whether the device is open. Sounds still under way are handed over here; those
    // replaced, finished or stopped are left out, as the table below checks.
    if (!AudioDevice::FinishOpening(true)) GTEST_SKIP() << "no dummy audio driver in this SDL";
    EXPECT_TRUE(AudioDevice::IsOpen());
    EXPECT_FALSE(AudioDevice::IsOpening());
    struct Case {
        const char* what;
        AudioDevice::VoiceId voice;
        bool heard;
    } cases[] = {
        {"the music playing", music, true},
        {"a looping effect", loop, true},
        {"a one-shot still under way", shot, true},
        {"music another replaced", replacedMusic, false},
        {"a one-shot already over", over, false},
        {"a sound stopped meanwhile", stopped, false},
    };
    for (const Case& c : cases) EXPECT_EQ(AudioDevice::OnDevice(c.voice), c.heard) << c.what;
    AudioDevice::VoiceId later = AudioDevice::Play(*beep, 1, false, false);
    EXPECT_TRUE(AudioDevice::OnDevice(later)) << "once open, sounds go straight to the device";

    // Closing while the device still opens leaves nothing behind.
    AudioDevice::Close();
    AudioDevice::OpenSoon(false);
    AudioDevice::Play(*tune, 1, true, true);
    AudioDevice::Close();
    EXPECT_FALSE(AudioDevice::IsOpen());
    EXPECT_FALSE(AudioDevice::IsOpening());
    EXPECT_EQ(AudioDevice::PlayingCount(), 0);
    unsetenv("SDL_AUDIODRIVER");
}

TEST_F(AudioTest, WhereSoundWaitsForTheFirstInputTheDeviceOpensOnIt) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Pushing events needs SDL's event subsystem, which this test starts itself and lets go at the
    // end.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    AudioDevice::OpenOnFirstInput(false);
    auto tune = AudioClip::Load("tune");
    ASSERT_TRUE(tune);
    AudioDevice::VoiceId music = AudioDevice::Play(*tune, 1, true, true);
    Frames(5);
    // What a browser does not count as the player's activation leaves the device shut.
    SDL_Event event{};
    struct Case {
        const char* what;
        Uint32 type;
        bool fromTouch;
    } notYet[] = {
        {"a finger's touch", SDL_FINGERDOWN, false},
        {"the mouse press made from a touch", SDL_MOUSEBUTTONDOWN, true},
        {"a mouse moving", SDL_MOUSEMOTION, false},
    };
    for (const Case& c : notYet) {
        // SDL_Event is a union, so it is cleared for each case; bytes left from the last one would
        // be read as fields of another event type.
        event = {};
        event.type = c.type;
        if (c.type == SDL_MOUSEBUTTONDOWN) event.button.which = c.fromTouch ? SDL_TOUCH_MOUSEID : 0;
        SDL_PushEvent(&event);
        AudioDevice::FinishOpening();
        EXPECT_FALSE(AudioDevice::IsOpen()) << c.what;
    }
    event = {};
    event.type = SDL_FINGERUP;
    // FinishOpening is not called after this: the device must be open by the time SDL_PushEvent
    // returns, as a browser allows sound from within the handling of the input itself.
    SDL_PushEvent(&event);
    if (!AudioDevice::IsOpen()) GTEST_SKIP() << "no dummy audio driver in this SDL";
    EXPECT_TRUE(AudioDevice::OnDevice(music)) << "the music asked for before the tap plays from it";
    AudioDevice::Close();
    // Closed before any input: a later tap opens nothing.
    AudioDevice::OpenOnFirstInput(false);
    AudioDevice::Close();
    SDL_PushEvent(&event);
    EXPECT_FALSE(AudioDevice::IsOpen());
    // Drops the events pushed above before the subsystem goes, so none is left for a later test.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    unsetenv("SDL_AUDIODRIVER");
}

TEST_F(AudioTest, ADeviceThatFailsToOpenLateLeavesTheSoundsTimedAndSaysSo) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    AudioDevice::OpenSoon(false);
    auto tune = AudioClip::Load("tune");
    ASSERT_TRUE(tune);
    AudioDevice::VoiceId music = AudioDevice::Play(*tune, 1, true, true);
    EXPECT_FALSE(AudioDevice::FinishOpening(true));
    // Cleared after FinishOpening, as the opening has to meet the bad driver name.
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(AudioDevice::IsOpen());
    EXPECT_FALSE(AudioDevice::IsOpening());
    EXPECT_EQ(log.Count("no audio device"), 1u);
    EXPECT_TRUE(AudioDevice::IsPlaying(music)) << "the game goes on as without a device";
    EXPECT_FALSE(AudioDevice::OnDevice(music));
}

// What reaches the speaker when the loudest sounds of the game play together over the music:
// the device writes its output to a file, read back sample by sample.
TEST_F(AudioTest, TheLoudestSoundsTogetherOverTheMusicNeverClip) {
    namespace fs = std::filesystem;
    ASSERT_TRUE(AssetIndex::Current().Open(TEST_ASSETS_DIR));
    const fs::path out = fs::temp_directory_path() / ("tiny-isles-mix-" + std::to_string(getpid()) + ".raw");
    // SDL's disk driver writes raw samples to the named file. Both variables have done their work
    // once Open returns, so they are cleared before the test can skip.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    bool opened = AudioDevice::Open(false);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    if (!opened) GTEST_SKIP() << "no disk audio driver in this SDL";
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // The raw file has no header, so its sample format has to be asked for while the device is
    // still open.
    Mix_QuerySpec(&rate, &format, &channels);

    // Holds the clips for as long as the device plays them. Music is played looping, effects once.
    std::vector<std::shared_ptr<AudioClip>> clips;
    auto play = [&](const char* name, bool music) {
        auto clip = AudioClip::Load(name);
        ASSERT_TRUE(clip) << name;
        clips.push_back(clip);
        AudioDevice::Play(*clip, 1, music, music);
    };
    play("music_island", true);
    // Real waiting, not Frames: the device runs on the clock and writes as time passes.
    SDL_Delay(150);
    // A click over the build sound, then every effect at once.
    play("build", false);
    play("click", false);
    SDL_Delay(150);
    for (const char* effect : {"levelup", "coin", "pop", "heart", "splash", "catch", "build", "click"}) play(effect, false);
    SDL_Delay(500);
    // Closed before reading, so the driver has finished with the file.
    AudioDevice::Close();

    std::ifstream in(out, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(out);
    // Each sample as the player's 16-bit output has it.
    std::vector<int> samples;
    if (format == AUDIO_F32SYS) {
        // A partial sample at the end is ignored. The bytes are copied out because they may not be
        // aligned for a float. Full scale 1.0 becomes 32767, so both formats are judged on one
        // scale.
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
            float f;
            std::memcpy(&f, bytes.data() + i, 4);
            samples.push_back(static_cast<int>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f)));
        }
    } else {
        ASSERT_EQ(format, AUDIO_S16SYS);
        for (size_t i = 0; i + 2 <= bytes.size(); i += 2) {
            int16_t v;
            std::memcpy(&v, bytes.data() + i, 2);
            samples.push_back(v);
        }
    }
    ASSERT_GT(samples.size(), static_cast<size_t>(rate * channels / 2)) << "half a second or more was heard";
    int peak = 0, clipped = 0;
    for (int v : samples) {
        peak = std::max(peak, std::abs(v));
        // The lower limit is -32767, not -32768, because a float held at -1.0 lands there.
        if (v >= 32767 || v <= -32767) ++clipped;
    }
    EXPECT_EQ(clipped, 0) << "samples at full scale; loudest " << peak;
    // Guards the other side: a limiter that crushed the mix, or a silent file, would pass the
    // clipping check. 16000 is a little under half of full scale.
    EXPECT_GT(peak, 16000) << "the sounds are still heard loud";
}

// A single sound leaves the limiter as loud as it came; a sum past full scale is held under
// it, without a burst when it stops, and anything not a number becomes silence.
TEST(MixLimiterTest, PassesOneSoundAndHoldsASumUnderFullScale) {
    MixLimiter limiter(44100, 2);
    // A 440 Hz tone with the same value in both channels, interleaved, so the result holds twice
    // as many samples as frames.
    auto tone = [](float amplitude, int frames) {
        std::vector<float> v;
        for (int i = 0; i < frames; ++i) {
            float s = amplitude * std::sin(2 * 3.14159265f * 440.0f * static_cast<float>(i) / 44100.0f);
            v.push_back(s), v.push_back(s);
        }
        return v;
    };
    struct Case {
        const char* what;
        float mixed;  // the peak as mixed, at the headroom
        float heard;  // the peak that leaves
    } cases[] = {
        {"a quiet sound", 0.1f * MixLimiter::kHeadroom, 0.1f},
        {"one sound at -3 dB", 0.707f * MixLimiter::kHeadroom, 0.707f},
        {"two such sounds at once", 1.414f * MixLimiter::kHeadroom, MixLimiter::kCeiling},
        {"eight at once", 5.6f * MixLimiter::kHeadroom, MixLimiter::kCeiling},
    };
    for (const Case& c : cases) {
        // The gain carries over between calls, so each case gets its own limiter. The shared one
        // is kept for the recovery check, which depends on that memory.
        MixLimiter fresh(44100, 2);
        std::vector<float> v = tone(c.mixed, 4410);
        fresh.Process(v.data(), v.size());
        float peak = 0;
        for (float s : v) peak = std::max(peak, std::fabs(s));
        EXPECT_NEAR(peak, c.heard, 0.01f) << c.what;
        EXPECT_LE(peak, MixLimiter::kCeiling + 1e-4f) << c.what;
    }
    std::vector<float> loud = tone(3.0f, 2205);
    limiter.Process(loud.data(), loud.size());
    EXPECT_LT(limiter.Gain(), 0.5f);
    std::vector<float> after = tone(0.7f * MixLimiter::kHeadroom, 44100);
    limiter.Process(after.data(), after.size());
    float tail = 0;
    // The last 4410 samples are 2205 stereo frames, or 0.05 s. They come almost a second after the
    // loud burst, so the gain has had time to return.
    for (size_t i = after.size() - 4410; i < after.size(); ++i) tail = std::max(tail, std::fabs(after[i]));
    EXPECT_NEAR(tail, 0.7f, 0.01f) << "the gain comes back once the sum is quiet again";
    // Two stereo frames. The good 0.2 beside the bad sample must come out as 0 too: the whole
    // frame goes silent, not just one channel.
    float broken[4] = {std::numeric_limits<float>::quiet_NaN(), 0.2f, 0.1f, 0.1f};
    limiter.Process(broken, 4);
    EXPECT_EQ(broken[0], 0.0f);
    EXPECT_EQ(broken[1], 0.0f);
}
