#pragma once
// The sound output and every sound playing. A window run opens SDL_mixer (44.1 kHz stereo,
// 16 effect channels plus one music stream) beside its first frames; headless runs never do.
// Without a device (headless, or no sound card) every call still works: each sound is
// tracked by frame time for its clip's length, so game logic behaves the same, silently.
//
// Volumes multiply: a sound plays at its own volume times the master volume of its group
// (music or effects). Only one music plays at a time; starting another replaces it.
#include <cstdint>

namespace engine {

class AudioClip;

class AudioDevice {
public:
    using VoiceId = uint64_t;  // 0: nothing playing
    static constexpr int kEffectChannels = 16;
    static constexpr int kStopFadeMs = 100;  // stopping fades out over this, so it never clicks

    // Opens the device unless headless; when the machine has none, logs one line and
    // returns false, and the game carries on without sound.
    static bool Open(bool headless);
    // Starts opening the device away from the frames (on a worker; without threads, at the
    // next FinishOpening) so the first frames need not wait for it. Sounds asked for
    // meanwhile are timed and start on the device once it is open.
    static void OpenSoon(bool headless);
    // Where no sound may start before the player's first tap or key (a browser's rule), the
    // device opens inside the handling of that input instead, which the browser lets start,
    // and the start is spared the device's set-up. Sounds asked for meanwhile are timed as
    // with OpenSoon.
    static void OpenOnFirstInput(bool headless);
    // Takes the device over once it has opened (called every frame); with wait, waits for it.
    // True when it opened now.
    static bool FinishOpening(bool wait = false);
    static bool IsOpening();
    // Stops every sound and closes the device (if open).
    static void Close();
    static bool IsOpen();

    // Master volumes 0..1 (clamped; 0 mutes), applied at once to what is playing.
    static void SetMusicVolume(float volume);
    static void SetEffectsVolume(float volume);
    static float MusicVolume();
    static float EffectsVolume();

    // Holds every sound where it is (the program in the background) and lets it go on.
    static void SetPaused(bool paused);
    static bool IsPaused();

    // Starts music that waits for the previous tune's fade-out; audio sources call it
    // every frame.
    static void Update();

    // Starts a sound at volume 0..1; music replaces the music playing.
    static VoiceId Play(AudioClip& clip, float volume, bool loop, bool music);
    // Fades the sound out (kStopFadeMs); it counts as stopped at once.
    static void Stop(VoiceId voice);
    // True while the sound plays: asked of SDL_mixer with a device, else by frame time.
    static bool IsPlaying(VoiceId voice);
    // Whether the device itself plays it (not only its timing).
    static bool OnDevice(VoiceId voice);
    static void SetVolume(VoiceId voice, float volume);
    // How many sounds are playing now (for scripts and debugging).
    static int PlayingCount();
};

// 0..1, with anything not a number taken as silence.
float ClampVolume(float volume);

}  // namespace engine
