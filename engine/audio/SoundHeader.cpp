/*
 * Works out sample rate, channel count and playing time from a sound file's bytes without decoding
 * samples. Read picks the parser by the leading signature; the WAV parser walks chunks up to the
 * sound data, the Ogg one walks pages to the end of the stream. Both return nothing and set error
 * on failure, and leave error alone on success. The integer helpers do no bounds checks, so the
 * parsers must compare lengths before each read.
 */
#include "engine/audio/SoundHeader.h"

#include <algorithm>
#include <cstdint>

namespace engine {
namespace {

// Little-endian: the bytes 44 AC (hex) give 0xAC44, which is 44100. The casts to uint8_t matter
// because char may be signed, and a byte above 0x7F would otherwise spread its sign over the upper
// bits.
uint32_t U16(std::string_view b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8;
}
uint32_t U32(std::string_view b, size_t at) {
    return U16(b, at) | U16(b, at + 2) << 16;
}
// Both halves are widened first, since shifting a 32-bit value by 32 is undefined.
uint64_t U64(std::string_view b, size_t at) {
    return static_cast<uint64_t>(U32(b, at)) | static_cast<uint64_t>(U32(b, at + 4)) << 32;
}

// WAVE format tags SDL can decode.
constexpr uint32_t kPcm = 0x0001, kMsAdpcm = 0x0002, kFloat = 0x0003, kALaw = 0x0006, kMuLaw = 0x0007,
                   kImaAdpcm = 0x0011, kExtensible = 0xFFFE;

}  // namespace

std::optional<SoundHeader> SoundHeader::Read(std::string_view bytes, std::string& error) {
    // The size tests come first so that substr never starts past the end. The length stored in the
    // RIFF header is not consulted.
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE") return ReadWav(bytes, error);
    if (bytes.size() >= 4 && bytes.substr(0, 4) == "OggS") return ReadOggVorbis(bytes, error);
    error = bytes.empty() ? "the file is empty" : "neither a WAV (RIFF WAVE) nor an Ogg file";
    return std::nullopt;
}

std::optional<SoundHeader> SoundHeader::ReadWav(std::string_view b, std::string& error) {
    bool haveFormat = false;
    uint32_t tag = 0, channels = 0, rate = 0, byteRate = 0, bits = 0;
    size_t at = 12;
    // Each chunk is a 4-byte id and a 4-byte size, then its body. This condition also keeps body
    // within the file, so the subtraction below cannot wrap around.
    while (at + 8 <= b.size()) {
        std::string_view id = b.substr(at, 4);
        uint64_t size = U32(b, at + 4);
        size_t body = at + 8;
        // A writer that never came back to fix the sizes, or a cut-off file: take what is there.
        uint64_t available = std::min<uint64_t>(size, b.size() - body);
        if (id == "fmt ") {
            // The fields read below end at byte 16 of the chunk, with bits in its last two.
            if (available < 16) {
                error = "the format chunk is too short";
                return std::nullopt;
            }
            tag = U16(b, body);
            channels = U16(b, body + 2);
            rate = U32(b, body + 4);
            byteRate = U32(b, body + 8);
            bits = U16(b, body + 14);
            // The sub-format starts at byte 24, so its two tag bytes need 26. A shorter chunk
            // keeps kExtensible, which the encoding test below refuses.
            if (tag == kExtensible && available >= 26) tag = U16(b, body + 24);  // first bytes of the sub-format GUID
            haveFormat = true;
        } else if (id == "data") {
            // The walk ends at the first data chunk, with a result or an error, so the format must
            // be known by now.
            if (!haveFormat) {
                error = "the sound data comes before its format";
                return std::nullopt;
            }
            // Besides refusing nonsense, this keeps channels and rate from being zero when they
            // are used in the divisions below.
            if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) {
                error = "implausible format (" + std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz)";
                return std::nullopt;
            }
            bool linear = (tag == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                          (tag == kFloat && (bits == 32 || bits == 64)) ||
                          ((tag == kALaw || tag == kMuLaw) && bits == 8);
            bool adpcm = tag == kMsAdpcm || tag == kImaAdpcm;
            if (!linear && !adpcm) {
                error = "an encoding SDL cannot decode (format tag " + std::to_string(tag) + ", " + std::to_string(bits) + " bits)";
                return std::nullopt;
            }
            if (available == 0) {
                error = "there is no sound data";
                return std::nullopt;
            }
            SoundHeader h;
            h.container = Container::Wav;
            h.sampleRate = static_cast<int>(rate);
            h.channels = static_cast<int>(channels);
            if (linear) {
                // 16-bit stereo gives 2 * ((16 + 7) / 8) = 4 bytes a frame, so 176400 bytes are
                // 44100 frames, or one second at 44100 Hz. The integer division drops an
                // incomplete last frame.
                uint64_t frameBytes = channels * ((bits + 7) / 8);
                h.seconds = static_cast<double>(available / frameBytes) / rate;
            } else {
                // ADPCM is compressed, so bits does not give a frame size; the time comes from the
                // stated byte rate instead: 22050 bytes at 11025 a second last 2 seconds.
                if (byteRate == 0) {
                    error = "the format gives no byte rate";
                    return std::nullopt;
                }
                h.seconds = static_cast<double>(available) / byteRate;
            }
            return h;
        }
        // The stated size is used here, not the available one, so a chunk claiming to run past the
        // end finishes the loop. A 5-byte body at 20 puts the next chunk at 26.
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    error = haveFormat ? "there is no data chunk" : "there is no format chunk";
    return std::nullopt;
}

std::optional<SoundHeader> SoundHeader::ReadOggVorbis(std::string_view b, std::string& error) {
    // Walk the pages: the first carries the Vorbis identification header, the last
    // page of that stream carries the total number of samples as its granule position.
    std::optional<uint32_t> serial;
    SoundHeader h;
    h.container = Container::OggVorbis;
    uint64_t lastGranule = 0;
    size_t at = 0;
    // 27 bytes is the fixed part of a page header, and byte 4 is its version. A page that does not
    // match ends the walk, and what was gathered so far still counts.
    while (at + 27 <= b.size() && b.substr(at, 4) == "OggS" && b[at + 4] == 0) {
        size_t segments = static_cast<uint8_t>(b[at + 26]);
        size_t headerEnd = at + 27 + segments;
        if (headerEnd > b.size()) break;
        size_t bodySize = 0;
        // The body length is the sum of the segment table: entries 255, 255 and 10 make 520 bytes.
        for (size_t i = 0; i < segments; ++i) bodySize += static_cast<uint8_t>(b[at + 27 + i]);
        // A cut-off page is not decoded; what came before it still plays.
        if (headerEnd + bodySize > b.size()) break;
        uint64_t granule = U64(b, at + 6);
        uint32_t pageSerial = U32(b, at + 14);
        // An unset serial means the first page is still to come. That page chooses the stream;
        // pages with another serial are stepped over.
        if (!serial) {
            std::string_view packet = b.substr(headerEnd, bodySize);
            // 16 bytes reach to the end of the sample rate at offset 12.
            if (packet.size() < 16 || packet[0] != 1 || packet.substr(1, 6) != "vorbis") {
                error = "an Ogg stream that is not Vorbis";
                return std::nullopt;
            }
            h.channels = static_cast<uint8_t>(packet[11]);
            // A rate too large for int turns negative here and fails the range check below.
            h.sampleRate = static_cast<int>(U32(packet, 12));
            if (h.channels < 1 || h.sampleRate < 1000 || h.sampleRate > 384000) {
                error = "implausible Vorbis header";
                return std::nullopt;
            }
            serial = pageSerial;
        } else if (pageSerial == *serial && granule != ~uint64_t{0}) {
            lastGranule = granule;
        }
        at = headerEnd + bodySize;
    }
    if (!serial) {
        error = "a damaged Ogg page";
        return std::nullopt;
    }
    if (lastGranule == 0) {
        error = "an Ogg Vorbis stream without sound";
        return std::nullopt;
    }
    // A last granule of 88200 at 44100 Hz gives 2 seconds.
    h.seconds = static_cast<double>(lastGranule) / h.sampleRate;
    return h;
}

}  // namespace engine
