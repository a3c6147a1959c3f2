#pragma once
// Plays a clip from a scene object: an effect on one of the effect channels, or music
// (one tune at a time, streamed). Its sounds stop, fading out briefly, when the object is
// hidden or destroyed; playOnShow starts it each time the object is shown (music that
// comes with a scene or a panel).
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
public:
    AudioClipRef clip;
    float volume = 1;  // 0..1, times the master volume of music or effects
    bool loop = false;
    bool playOnShow = false;
    bool music = false;

    AudioSource() = default;
    // Copies the settings, not the sounds playing.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    // Starts the clip from the beginning (again, if it is playing). A missing clip is
    // logged once and nothing plays; one still on its way (see Arrivals) starts when it
    // has come, if the source still wants it then. Does nothing while the object is
    // hidden: a hidden source is silent.
    void Play();
    void Stop();
    // The clip once more over whatever this source plays, at this source's volume times
    // volumeScale; it too stops with the object.
    void PlayOneShot();
    void PlayOneShot(const AudioClipRef& other, float volumeScale = 1);
    // True while anything started here still plays.
    bool IsPlaying() const;
    // Clamped to 0..1 and applied at once to what is playing.
    void SetVolume(float value);

    void OnCreate() override;
    void OnShow() override;
    void OnHide() override;
    void OnFrame() override;
    void OnDestroyed() override;

    static void Describe(ClassBuilder<AudioSource>& c);

private:
    AudioClip* ClipOrWarn(const AudioClipRef& ref);
    void StopAll();

    AudioDevice::VoiceId voice_ = 0;
    struct OneShot {
        AudioDevice::VoiceId voice;
        float scale;
    };
    std::vector<OneShot> oneShots_;
    bool warned_ = false;
    bool startWhenArrived_ = false;
};

}  // namespace engine
