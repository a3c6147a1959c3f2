#include "engine/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <set>

#include "engine/audio/AudioDevice.h"
#include "engine/runtime/Log.h"

namespace engine {
namespace {

std::map<std::string, std::shared_ptr<AudioClip>>& Cache() {
    static std::map<std::string, std::shared_ptr<AudioClip>> cache;
    return cache;
}

// Every clip alive, so closing the device can free what the device made. Never destroyed:
// cached clips die during static destruction and still unregister themselves.
std::set<AudioClip*>& LiveClips() {
    static auto* clips = new std::set<AudioClip*>;
    return *clips;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    // The index gives the bytes of a file or of an asset held in memory alike.
    auto bytes = AssetIndex::Current().ReadText(AssetKind::Audio, name);
    if (!bytes) return nullptr;
    std::string error;
    auto header = SoundHeader::Read(*bytes, error);
    if (!header) {
        Log::Error("audio \"{}\": cannot play it: {}", name, error);
        return nullptr;
    }
    // Headless, the header is all we need; with a device the samples are decoded on first play.
    if (!AudioDevice::IsOpen()) bytes->clear();
    auto clip = std::make_shared<AudioClip>(name, *header, std::move(*bytes));
    cache[name] = clip;
    return clip;
}

void AudioClip::ClearCache() { Cache().clear(); }

AudioClip::AudioClip(std::string name, SoundHeader header, std::string bytes)
    : name_(std::move(name)), header_(header), bytes_(std::move(bytes)) {
    LiveClips().insert(this);
}

AudioClip::~AudioClip() {
    ReleaseDeviceData();
    LiveClips().erase(this);
}

const std::string* AudioClip::Bytes() {
    if (bytes_.empty()) {
        // Loaded before the device opened: read the file again.
        auto bytes = AssetIndex::Current().ReadText(AssetKind::Audio, name_);
        if (!bytes) return nullptr;
        bytes_ = std::move(*bytes);
    }
    return &bytes_;
}

Mix_Chunk* AudioClip::Chunk() {
    if (chunk_ || chunkFailed_ || !AudioDevice::IsOpen()) return chunk_;
    const std::string* b = Bytes();
    if (b) chunk_ = Mix_LoadWAV_RW(SDL_RWFromConstMem(b->data(), static_cast<int>(b->size())), 1);
    if (!chunk_) {
        chunkFailed_ = true;
        if (b) Log::Error("audio \"{}\": SDL_mixer cannot decode it ({}); it plays silently", name_, Mix_GetError());
    }
    return chunk_;
}

_Mix_Music* AudioClip::Music() {
    if (music_ || musicFailed_ || !AudioDevice::IsOpen()) return music_;
    // The stream reads from bytes_ while it plays, so they stay until the music is freed.
    const std::string* b = Bytes();
    if (b) music_ = Mix_LoadMUS_RW(SDL_RWFromConstMem(b->data(), static_cast<int>(b->size())), 1);
    if (!music_) {
        musicFailed_ = true;
        if (b) Log::Error("audio \"{}\": SDL_mixer cannot stream it as music ({}); it plays silently", name_, Mix_GetError());
    }
    return music_;
}

void AudioClip::ReleaseDeviceData() {
    if (music_) Mix_FreeMusic(music_);
    if (chunk_) Mix_FreeChunk(chunk_);
    music_ = nullptr;
    chunk_ = nullptr;
    chunkFailed_ = musicFailed_ = false;
}

void AudioClip::ReleaseAllDeviceData() {
    for (AudioClip* clip : LiveClips()) {
        clip->ReleaseDeviceData();
        std::string().swap(clip->bytes_);  // headless again: the header is all that is needed
    }
}

}  // namespace engine
