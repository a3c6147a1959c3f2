#pragma once
// A sound asset (assets/audio/<name>.wav or .ogg), loaded once and cached by name. Its
// length is read from the file header, so it is known headless, without any device; the
// decoded samples are made only while the audio device is open, on first play.
#include <memory>
#include <string>

#include "engine/audio/SoundHeader.h"
#include "engine/scene/AssetIndex.h"
#include "engine/scene/Template.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

class AudioClip : public std::enable_shared_from_this<AudioClip> {
public:
    static constexpr AssetKind kKind = AssetKind::Audio;
    // The cached clip, or nullptr (logged) when the name is unknown or the file is not a
    // sound we can play.
    static std::shared_ptr<AudioClip> Load(const std::string& name);
    static void ClearCache();

    AudioClip(std::string name, SoundHeader header, std::string bytes);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return name_; }
    double Duration() const { return header_.seconds; }
    const SoundHeader& Header() const { return header_; }

    // For the audio device: the samples decoded for an effect channel, or the clip opened
    // as a music stream; nullptr (logged once) when SDL_mixer cannot use it or no device is open.
    Mix_Chunk* Chunk();
    _Mix_Music* Music();

private:
    friend class AudioDevice;
    void ReleaseDeviceData();
    static void ReleaseAllDeviceData();
    const std::string* Bytes();

    std::string name_;
    SoundHeader header_;
    std::string bytes_;  // kept only while a device may need them
    Mix_Chunk* chunk_ = nullptr;
    _Mix_Music* music_ = nullptr;
    bool chunkFailed_ = false;
    bool musicFailed_ = false;
};

using AudioClipRef = AssetRef<AudioClip>;

}  // namespace engine
