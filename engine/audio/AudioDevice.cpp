#include "engine/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <array>
#include <chrono>
#include <cmath>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <system_error>

#include "engine/audio/AudioClip.h"
#include "engine/audio/MixLimiter.h"
#include "engine/platform/Host.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Time.h"

namespace engine {
namespace {

using VoiceId = AudioDevice::VoiceId;

struct Voice {
    bool music = false;
    bool loop = false;
    float volume = 1;
    double start = 0;     // on the audio clock
    double duration = 0;  // seconds
    bool mixed = false;   // SDL_mixer plays it; otherwise it is only timed
    int channel = -1;
    // Music waiting for the previous tune to fade out; timed until it starts.
    std::shared_ptr<AudioClip> waiting;
    // Asked for while the device was opening: it starts once the device is open.
    std::shared_ptr<AudioClip> pending;
};

struct State {
    bool open = false;
    bool paused = false;
    float musicVolume = 1;
    float effectsVolume = 1;
    VoiceId nextId = 1;
    std::map<VoiceId, Voice> voices;  // ordered by id, so by age
    std::array<VoiceId, AudioDevice::kEffectChannels> channelOwner{};
    VoiceId musicOwner = 0;
    double pausedAt = 0;
    double pausedTotal = 0;
    bool warnedChannels = false;
    bool musicWaiting = false;
    // The device being opened away from the frames: the error, empty once open.
    std::future<std::string> opening;
    bool openOnNextFinish = false;  // no thread: the next FinishOpening opens it in place
    bool openOnInput = false;       // the first tap or key opens it (OpenOnFirstInput)
    // The mix is in floats and limited: sounds go in at the limiter's headroom.
    bool limited = false;
    std::unique_ptr<MixLimiter> limiter;  // used on the audio thread only
};

// Outlives everything: sources may stop sounds during static destruction.
State& S() {
    static auto* state = new State;
    return *state;
}

// Frame time with the paused stretches taken out.
double Now() {
    State& s = S();
    return (s.paused ? s.pausedAt : Time::SinceStart()) - s.pausedTotal;
}

int MixVolume(float volume) {
    float headroom = S().limited ? MixLimiter::kHeadroom : 1.0f;
    return static_cast<int>(std::lround(ClampVolume(volume) * headroom * MIX_MAX_VOLUME));
}

void LimitMix(void* limiter, Uint8* stream, int bytes) {
    static_cast<MixLimiter*>(limiter)->Process(reinterpret_cast<float*>(stream), static_cast<size_t>(bytes) / sizeof(float));
}

bool VoicePlaying(VoiceId id, const Voice& v) {
    State& s = S();
    if (v.mixed) {
        if (v.music) return s.musicOwner == id && Mix_PlayingMusic();
        return s.channelOwner[v.channel] == id && Mix_Playing(v.channel);
    }
    return v.loop || Now() - v.start < v.duration;
}

void Prune() {
    auto& voices = S().voices;
    for (auto it = voices.begin(); it != voices.end();)
        it = VoicePlaying(it->first, it->second) ? std::next(it) : voices.erase(it);
}

void ForgetVoices() {
    State& s = S();
    s.voices.clear();
    s.channelOwner.fill(0);
    s.musicOwner = 0;
    s.musicWaiting = false;
}

// A channel nobody is using (fading-out channels are still in use), else the one of the
// oldest effect that is not looping.
int FreeChannel() {
    State& s = S();
    for (int ch = 0; ch < AudioDevice::kEffectChannels; ++ch)
        if (!Mix_Playing(ch)) return ch;
    for (auto& [id, v] : s.voices) {
        if (v.mixed && !v.music && !v.loop && s.channelOwner[v.channel] == id) {
            Mix_HaltChannel(v.channel);
            s.channelOwner[v.channel] = 0;
            return v.channel;
        }
    }
    if (!s.warnedChannels) {
        s.warnedChannels = true;
        Log::Warning("audio: all {} channels hold looping sounds; further effects are silent", AudioDevice::kEffectChannels);
    }
    return -1;
}

void StartMixing(VoiceId id, Voice& v, AudioClip& clip) {
    State& s = S();
    if (v.music) {
        Mix_Music* music = clip.Music();
        if (!music) return;
        // Starting over a fading tune would cut its fade (a click) or stall the frame until
        // it ends; start once it has ended instead.
        if (Mix_PlayingMusic() && Mix_FadingMusic() == MIX_FADING_OUT) {
            v.waiting = clip.shared_from_this();
            s.musicWaiting = true;
            return;
        }
        Mix_VolumeMusic(MixVolume(v.volume * s.musicVolume));
        if (Mix_PlayMusic(music, v.loop ? -1 : 0) != 0) {
            Log::Error("audio \"{}\": cannot play it as music: {}", clip.Name(), Mix_GetError());
            return;
        }
        if (s.paused) Mix_PauseMusic();
        s.musicOwner = id;
    } else {
        Mix_Chunk* chunk = clip.Chunk();
        if (!chunk) return;
        int ch = FreeChannel();
        if (ch < 0) return;
        // The volume goes on first, so the start is never heard at the channel's last volume.
        Mix_Volume(ch, MixVolume(v.volume * s.effectsVolume));
        if (Mix_PlayChannel(ch, chunk, v.loop ? -1 : 0) != ch) {
            Log::Error("audio \"{}\": cannot play it: {}", clip.Name(), Mix_GetError());
            return;
        }
        if (s.paused) Mix_Pause(ch);
        s.channelOwner[ch] = id;
        v.channel = ch;
    }
    v.mixed = true;
}

void ApplyVolume(VoiceId id, const Voice& v) {
    State& s = S();
    if (!v.mixed) return;
    if (v.music) {
        if (s.musicOwner == id) Mix_VolumeMusic(MixVolume(v.volume * s.musicVolume));
    } else if (s.channelOwner[v.channel] == id) {
        Mix_Volume(v.channel, MixVolume(v.volume * s.effectsVolume));
    }
}

}  // namespace

float ClampVolume(float volume) {
    if (!(volume > 0)) return 0;  // NaN too
    return volume < 1 ? volume : 1;
}

namespace {

// SDL_mixer's device; an error message, empty once it is open. Touches no state of ours, so
// it may run on a worker while the frames go on.
std::string OpenMixer() {
    // An empty message must never pass for success.
    auto failure = [] {
        std::string error = SDL_GetError();
        return error.empty() ? std::string("no reason given") : error;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return failure();
    Mix_Init(MIX_INIT_OGG);
    // Floats, so the sum of loud sounds has room above full scale until the limiter.
    if (Mix_OpenAudio(44100, AUDIO_F32SYS, 2, 1024) != 0) {
        std::string error = failure();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return error;
    }
    return {};
}

bool AdoptMixer(const std::string& error) {
    State& s = S();
    if (!error.empty()) {
        Log::Warning("no audio device ({}); the game carries on without sound", error);
        for (auto& [id, v] : s.voices) v.pending.reset();
        return false;
    }
    Mix_AllocateChannels(AudioDevice::kEffectChannels);
    s.open = true;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    s.limited = format == AUDIO_F32SYS;
    if (s.limited) {
        s.limiter = std::make_unique<MixLimiter>(rate, channels);
        Mix_SetPostMix(LimitMix, s.limiter.get());
    } else {
        Log::Warning("audio: the mix is not in floats; loud sounds together may clip");
    }
    Log::Info("audio device open: {} Hz, {} output channels, {} effect channels ({})", rate, channels,
              AudioDevice::kEffectChannels, SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?");
    // What was asked for meanwhile and still plays by its timing starts now, oldest first;
    // a newer music has already replaced an older one.
    for (auto& [id, v] : s.voices) {
        std::shared_ptr<AudioClip> clip = std::move(v.pending);
        if (clip && VoicePlaying(id, v)) StartMixing(id, v, *clip);
    }
    return true;
}

// Called by SDL as each input event is queued: in a browser, inside the page's own handler
// for it. Only the events a browser counts as the player's activation will do (a finger's
// lift, not its touch; a real mouse's press; a key), or the audio context stays suspended.
int OpenOnInput(void*, SDL_Event* event) {
    const Uint32 t = event->type;
    const bool mouse = t == SDL_MOUSEBUTTONDOWN && event->button.which != SDL_TOUCH_MOUSEID;
    if (t != SDL_FINGERUP && !mouse && t != SDL_KEYDOWN) return 1;
    SDL_DelEventWatch(OpenOnInput, nullptr);
    State& s = S();
    s.openOnInput = false;
    if (s.open) return 1;
    s.openOnNextFinish = true;
    AudioDevice::FinishOpening();
    return 1;
}
}  // namespace

bool AudioDevice::Open(bool headless) {
    State& s = S();
    if (s.opening.valid() || s.openOnNextFinish) FinishOpening(true);
    if (s.open || headless) return s.open;
    s.openOnInput = false;
    SDL_DelEventWatch(OpenOnInput, nullptr);
    ForgetVoices();
    return AdoptMixer(OpenMixer());
}

void AudioDevice::OpenSoon(bool headless) {
    State& s = S();
    if (s.open || headless || s.opening.valid() || s.openOnNextFinish) return;
    if (!host::HasThreads()) {
        s.openOnNextFinish = true;
        return;
    }
    try {
        s.opening = std::async(std::launch::async, [] {
            std::string error = OpenMixer();
            // SDL frees a thread's error text and other locals only for threads it started.
            SDL_TLSCleanup();
            return error;
        });
    } catch (const std::system_error&) {
        s.openOnNextFinish = true;
    }
}

void AudioDevice::OpenOnFirstInput(bool headless) {
    State& s = S();
    if (s.open || headless || s.opening.valid() || s.openOnNextFinish || s.openOnInput) return;
    s.openOnInput = true;
    SDL_AddEventWatch(OpenOnInput, nullptr);
}

bool AudioDevice::FinishOpening(bool wait) {
    State& s = S();
    if (s.openOnNextFinish) {
        s.openOnNextFinish = false;
        return AdoptMixer(OpenMixer());
    }
    if (!s.opening.valid()) return false;
    if (!wait && s.opening.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    return AdoptMixer(s.opening.get());
}

bool AudioDevice::IsOpening() { return S().opening.valid() || S().openOnNextFinish || S().openOnInput; }

void AudioDevice::Close() {
    State& s = S();
    // A device still opening is closed like one that is open.
    if (s.opening.valid()) AdoptMixer(s.opening.get());
    s.openOnNextFinish = false;
    s.openOnInput = false;
    SDL_DelEventWatch(OpenOnInput, nullptr);
    ForgetVoices();
    s.paused = false;
    s.pausedAt = s.pausedTotal = 0;
    s.warnedChannels = false;
    if (!s.open) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    AudioClip::ReleaseAllDeviceData();
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    s.limiter.reset();
    s.limited = false;
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.open = false;
}

bool AudioDevice::IsOpen() { return S().open; }

void AudioDevice::SetMusicVolume(float volume) {
    State& s = S();
    s.musicVolume = ClampVolume(volume);
    for (auto& [id, v] : s.voices)
        if (v.music) ApplyVolume(id, v);
}

void AudioDevice::SetEffectsVolume(float volume) {
    State& s = S();
    s.effectsVolume = ClampVolume(volume);
    for (auto& [id, v] : s.voices)
        if (!v.music) ApplyVolume(id, v);
}

float AudioDevice::MusicVolume() { return S().musicVolume; }
float AudioDevice::EffectsVolume() { return S().effectsVolume; }

void AudioDevice::SetPaused(bool paused) {
    State& s = S();
    if (paused == s.paused) return;
    if (paused) {
        s.pausedAt = Time::SinceStart();
    } else {
        s.pausedTotal += Time::SinceStart() - s.pausedAt;
    }
    s.paused = paused;
    if (!s.open) return;
    if (paused) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

bool AudioDevice::IsPaused() { return S().paused; }

void AudioDevice::Update() {
    State& s = S();
    if (!s.musicWaiting || !s.open) return;
    if (Mix_PlayingMusic() && Mix_FadingMusic() == MIX_FADING_OUT) return;
    s.musicWaiting = false;
    for (auto& [id, v] : s.voices) {
        if (!v.waiting) continue;
        std::shared_ptr<AudioClip> clip = std::move(v.waiting);
        StartMixing(id, v, *clip);
    }
}

AudioDevice::VoiceId AudioDevice::Play(AudioClip& clip, float volume, bool loop, bool music) {
    State& s = S();
    Prune();
    if (music) {
        for (auto& [id, v] : s.voices)
            if (v.music) {
                Stop(id);
                break;  // there is only ever one
            }
    }
    VoiceId id = s.nextId++;
    Voice v;
    v.music = music;
    v.loop = loop;
    v.volume = ClampVolume(volume);
    v.start = Now();
    v.duration = clip.Duration();
    if (s.open) StartMixing(id, v, clip);
    else if (IsOpening()) v.pending = clip.weak_from_this().lock();
    s.voices.emplace(id, v);
    return id;
}

void AudioDevice::Stop(VoiceId id) {
    State& s = S();
    auto it = s.voices.find(id);
    if (it == s.voices.end()) return;
    const Voice& v = it->second;
    if (v.mixed && s.open) {
        // Paused, nothing is heard and a fade would never run: cut instead.
        if (v.music && s.musicOwner == id) {
            if (s.paused) Mix_HaltMusic();
            else Mix_FadeOutMusic(kStopFadeMs);
            s.musicOwner = 0;
        } else if (!v.music && s.channelOwner[v.channel] == id) {
            if (s.paused) Mix_HaltChannel(v.channel);
            else Mix_FadeOutChannel(v.channel, kStopFadeMs);
            s.channelOwner[v.channel] = 0;
        }
    }
    s.voices.erase(it);
}

bool AudioDevice::IsPlaying(VoiceId id) {
    auto& voices = S().voices;
    auto it = voices.find(id);
    return it != voices.end() && VoicePlaying(id, it->second);
}

bool AudioDevice::OnDevice(VoiceId id) {
    auto& voices = S().voices;
    auto it = voices.find(id);
    return it != voices.end() && it->second.mixed && VoicePlaying(id, it->second);
}

void AudioDevice::SetVolume(VoiceId id, float volume) {
    auto& voices = S().voices;
    auto it = voices.find(id);
    if (it == voices.end()) return;
    it->second.volume = ClampVolume(volume);
    ApplyVolume(id, it->second);
}

int AudioDevice::PlayingCount() {
    Prune();
    return static_cast<int>(S().voices.size());
}

}  // namespace engine
