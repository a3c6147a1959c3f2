#pragma once
// What a sound file holds, read from its header alone: enough to know how long it plays
// without decoding it or opening an audio device. WAV (RIFF) and Ogg Vorbis.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct SoundHeader {
    enum class Container { Wav, OggVorbis };
    Container container = Container::Wav;
    int sampleRate = 0;
    int channels = 0;
    double seconds = 0;

    // Reads the header of a whole file held in memory; nothing, with the reason in error,
    // when it is not a sound we can play.
    static std::optional<SoundHeader> Read(std::string_view bytes, std::string& error);

private:
    static std::optional<SoundHeader> ReadWav(std::string_view bytes, std::string& error);
    static std::optional<SoundHeader> ReadOggVorbis(std::string_view bytes, std::string& error);
};

}  // namespace engine
