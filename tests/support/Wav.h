#pragma once
// Small WAV files made in memory, for tests that need sounds.
#include <cmath>
#include <cstdint>
#include <string>

namespace test {

inline std::string Le(uint64_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

inline std::string RiffChunk(const std::string& id, const std::string& body) {
    return id + Le(body.size(), 4) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

inline std::string Fmt(int tag, int channels, int rate, int bits) {
    int block = channels * bits / 8;
    return RiffChunk("fmt ", Le(tag, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * block, 4) + Le(block, 2) + Le(bits, 2));
}

inline std::string Riff(const std::string& chunks) { return "RIFF" + Le(4 + chunks.size(), 4) + "WAVE" + chunks; }

// 16-bit mono at 8 kHz: 0.25 s is 15 frames of the fixed 1/60 step.
inline std::string Beep(double seconds = 0.25) {
    size_t frames = static_cast<size_t>(seconds * 8000);
    std::string samples;
    for (size_t i = 0; i < frames; ++i) samples += Le(static_cast<uint16_t>(8000 * std::sin(i * 0.3)), 2);
    return Riff(Fmt(1, 1, 8000, 16) + RiffChunk("data", samples));
}

}  // namespace test
