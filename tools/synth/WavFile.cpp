/*
 * Converts between float sample buffers and 16-bit PCM WAV bytes. Writing builds the whole file in
 * memory, header first, then saves it under a temporary name and renames it over the target.
 * Reading loads the whole file and walks its chunks until it has decoded the sound data, which
 * must come after the format chunk. Integers are packed and unpacked byte by byte, low byte first,
 * so the host's byte order does not matter.
 */
#include "WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace synth {
namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(v & 0xff);
  out.push_back(v >> 8);
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back((v >> (8 * i)) & 0xff);
}

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// The top byte is widened to unsigned first: as a promoted int, a value of 128 or more shifted by
// 24 would reach the sign bit.
uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

// Clamping comes before scaling so that loud samples saturate instead of wrapping. The range is
// symmetric: -1 gives -32767, and 0.5 gives 16383.5, which rounds to 16384.
int16_t WavFile::Quantise(float value) {
  return static_cast<int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

void WavFile::Write(const std::string& path, const AudioBuffer& audio) {
  uint32_t dataBytes = static_cast<uint32_t>(audio.samples.size() * 2);
  std::vector<uint8_t> bytes;
  bytes.reserve(44 + dataBytes);
  PutTag(bytes, "RIFF");
  // The size leaves out the first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the data
  // header make 36.
  Put32(bytes, 36 + dataBytes);
  PutTag(bytes, "WAVE");
  PutTag(bytes, "fmt ");
  Put32(bytes, 16);
  Put16(bytes, 1);  // PCM
  Put16(bytes, static_cast<uint16_t>(audio.channels));
  Put32(bytes, kSampleRate);
  // Bytes per second: 176400 for stereo.
  Put32(bytes, kSampleRate * audio.channels * 2);
  Put16(bytes, static_cast<uint16_t>(audio.channels * 2));
  Put16(bytes, 16);
  PutTag(bytes, "data");
  Put32(bytes, dataBytes);
  for (float v : audio.samples) Put16(bytes, static_cast<uint16_t>(Quantise(v)));

  std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error(path + ": cannot write the file");
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The last bytes reach the disk only when the stream closes: a full disk shows there.
    out.close();
    if (!out) {
      // A separate error code keeps a failed removal from hiding the write error thrown next.
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      throw std::runtime_error(path + ": writing failed (disk full?)");
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    throw std::runtime_error(path + ": cannot replace the file");
  }
}

AudioBuffer WavFile::Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open the file");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
      std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE") {
    throw std::runtime_error(path + ": not a WAV file");
  }
  AudioBuffer audio;
  bool haveFormat = false;
  size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    std::string tag(bytes.begin() + pos, bytes.begin() + pos + 4);
    size_t size = Get32(&bytes[pos + 4]);
    size_t body = pos + 8;
    if (body + size > bytes.size()) throw std::runtime_error(path + ": chunk '" + tag + "' runs past the end");
    if (tag == "fmt ") {
      // The last field read below ends at byte 16.
      if (size < 16) throw std::runtime_error(path + ": short format chunk");
      uint16_t format = Get16(&bytes[body]);
      audio.channels = Get16(&bytes[body + 2]);
      uint32_t rate = Get32(&bytes[body + 4]);
      uint16_t bits = Get16(&bytes[body + 14]);
      if (format != 1 || bits != 16 || rate != kSampleRate || audio.channels < 1 || audio.channels > 2) {
        throw std::runtime_error(path + ": only 16-bit PCM mono or stereo at 44100 Hz is supported");
      }
      haveFormat = true;
    } else if (tag == "data") {
      if (!haveFormat) throw std::runtime_error(path + ": data before format");
      // An odd trailing byte is dropped.
      audio.samples.resize(size / 2);
      for (size_t i = 0; i < audio.samples.size(); ++i) {
        // The signed cast restores negative values. Dividing by the scale used for writing returns
        // full level to 1, while -32768 lands just below -1.
        audio.samples[i] = static_cast<int16_t>(Get16(&bytes[body + 2 * i])) / 32767.0f;
      }
      return audio;
    }
    // Chunks start on even offsets, so a 5-byte body is followed by one padding byte.
    pos = body + size + (size & 1);
  }
  throw std::runtime_error(path + ": no sound data");
}

}  // namespace synth
