/*
 * Draws a sound into a pixel buffer as stacked panels and writes it out as a PNG. Save works out
 * the height, then moves top down the canvas as it draws one wave panel per channel, the edge
 * close-ups and the spectrogram. Each panel fills its own background first, and the black left
 * between them forms the gaps. The pixel buffer has to outlive the SDL surface that wraps it.
 */
#include "Picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "Pitch.h"
#include "Fourier.h"

namespace synth {
namespace {

constexpr int kWidth = 1200;
constexpr int kWaveHeight = 150;
constexpr int kEdgeHeight = 150;
constexpr int kFrequencyHeight = 360;
constexpr int kGap = 6;
constexpr double kEdgeSeconds = 0.015;
constexpr double kLowHz = 32.703;  // C1
constexpr double kHighHz = 16744.0;                               // C10

// Pixels are stored row by row as ARGB. Set drops points outside the canvas, so the other drawing
// methods need no bounds checks of their own.
struct Canvas {
  std::vector<uint32_t> pixels;
  int width, height;
  void Set(int x, int y, uint32_t colour) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = colour;
  }
  void Fill(int x0, int y0, int w, int h, uint32_t colour) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) Set(x, y, colour);
  }
  void VerticalLine(int x, int y0, int y1, uint32_t colour) {
    if (y0 > y1) std::swap(y0, y1);
    for (int y = y0; y <= y1; ++y) Set(x, y, colour);
  }
};

constexpr uint32_t kBackground = 0xff1e1b26;
constexpr uint32_t kWave = 0xff8fd694;
constexpr uint32_t kGuide = 0xff4a4458;
constexpr uint32_t kMarker = 0xffff5a7a;

// Maps 1 to the top row of a panel and -1 to its bottom row, clamping values beyond. In a panel
// 150 high, 0 lands on row 75 after rounding.
int Row(double value, int top, int height) {
  return top + static_cast<int>(std::lround((0.5 - 0.5 * std::clamp(value, -1.0, 1.0)) * (height - 1)));
}

void DrawWave(Canvas& canvas, const AudioBuffer& audio, int channel, int top, int height) {
  canvas.Fill(0, top, kWidth, height, kBackground);
  // The outer guides mark -3 dB, an amplitude of about 0.708.
  double guide = std::pow(10.0, -3.0 / 20.0);
  for (int x = 0; x < kWidth; x += 2) {
    canvas.Set(x, Row(guide, top, height), kGuide);
    canvas.Set(x, Row(-guide, top, height), kGuide);
    canvas.Set(x, Row(0.0, top, height), kGuide);
  }
  size_t frames = audio.Frames();
  for (int x = 0; x < kWidth; ++x) {
    // Each column covers its share of the frames, and at least one. With 600 frames, columns 0 and
    // 1 both show frame 0.
    size_t a = frames * x / kWidth, b = std::max(a + 1, frames * (x + 1) / kWidth);
    // The range starts inverted so that the first samples set both ends, and a column that read
    // none would draw nothing.
    float lo = 1.0f, hi = -1.0f;
    for (size_t n = a; n < b && n < frames; ++n) {
      lo = std::min(lo, audio.At(n, channel));
      hi = std::max(hi, audio.At(n, channel));
    }
    if (lo <= hi) canvas.VerticalLine(x, Row(lo, top, height), Row(hi, top, height), kWave);
  }
}

// Samples joined by lines, so a step shows as a tall stroke.
void DrawSamples(Canvas& canvas, const std::vector<float>& samples, double scale, int left, int width, int top,
                 int height) {
  if (samples.size() < 2) return;
  int previous = Row(samples[0] * scale, top, height);
  for (int x = 0; x < width; ++x) {
    // Picks one sample per column, so with more samples than columns some are passed over.
    size_t n = samples.size() * x / width;
    int row = Row(samples[n] * scale, top, height);
    canvas.VerticalLine(left + x, previous, row, kWave);
    previous = row;
  }
}

void DrawEdges(Canvas& canvas, const AudioBuffer& audio, bool loop, int top) {
  canvas.Fill(0, top, kWidth, kEdgeHeight, kBackground);
  size_t frames = audio.Frames();
  // At most 661 frames are taken from each end. In a shorter sound the head and tail are the same
  // frames.
  size_t span = std::min(frames, static_cast<size_t>(kEdgeSeconds * kSampleRate));
  int half = kWidth / 2;
  // Channels share the panel's height: 150 rows each in mono, 75 in stereo.
  int laneHeight = kEdgeHeight / audio.channels;
  for (int c = 0; c < audio.channels; ++c) {
    std::vector<float> head(span), tail(span);
    for (size_t i = 0; i < span; ++i) {
      head[i] = audio.At(i, c);
      tail[i] = audio.At(frames - span + i, c);
    }
    int laneTop = top + c * laneHeight;
    for (int x = 0; x < kWidth; x += 2) canvas.Set(x, Row(0.0, laneTop, laneHeight), kGuide);
    // Close-ups are about shape, not level: both halves share one scale that fills the lane.
    float largest = 0.0f;
    for (size_t i = 0; i < span; ++i) largest = std::max({largest, std::fabs(head[i]), std::fabs(tail[i])});
    // A largest sample of 0.3 gives a scale of 3, bringing it to 0.9 of the lane. The limit of 100
    // keeps near-silent edges looking small.
    double scale = largest > 0.0f ? std::min(0.9 / largest, 100.0) : 1.0;
    // A loop shows end then start, as a player hears them; a one-shot shows start then end.
    DrawSamples(canvas, loop ? tail : head, scale, 0, half, laneTop, laneHeight);
    DrawSamples(canvas, loop ? head : tail, scale, half, kWidth - half, laneTop, laneHeight);
  }
  // Drawn last so the waves cannot cover the dividing line, which for a loop is the seam.
  canvas.VerticalLine(half, top, top + kEdgeHeight - 1, kMarker);
}

uint32_t Heat(double t) {
  t = std::clamp(t, 0.0, 1.0);
  // dark blue -> purple -> orange -> pale yellow
  const double stops[5][3] = {{30, 27, 38}, {60, 40, 120}, {190, 60, 110}, {255, 170, 60}, {255, 250, 200}};
  double s = t * 4.0;
  // The limit of 3 keeps stop i + 1 in range when t is 1. For t = 0.625, s is 2.5, so the colour
  // is halfway between stops 2 and 3: 222, 115, 85.
  int i = std::min(3, static_cast<int>(s));
  double f = s - i;
  uint32_t rgb[3];
  for (int k = 0; k < 3; ++k) rgb[k] = static_cast<uint32_t>(stops[i][k] + (stops[i + 1][k] - stops[i][k]) * f);
  return 0xff000000u | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
}

void DrawSpectrogram(Canvas& canvas, const AudioBuffer& audio, int top) {
  canvas.Fill(0, top, kWidth, kFrequencyHeight, kBackground);
  // The window doubles while 24 of them are shorter than the sound, so one second gets 2048
  // samples. Doubling from 512 also keeps it a power of two, as Fft requires.
  size_t frames = audio.Frames();
  // Long windows resolve notes; a short effect needs short ones to show its shape in time.
  size_t kSize = 512;
  while (kSize < 4096 && kSize * 24 < frames) kSize <<= 1;
  std::vector<float> mono(frames);
  for (size_t n = 0; n < frames; ++n) {
    float sum = 0.0f;
    for (int c = 0; c < audio.channels; ++c) sum += audio.At(n, c);
    mono[n] = sum / audio.channels;
  }
  // All columns are computed before any is drawn, because colours are relative to the loudest bin
  // in the whole picture. The tiny starting value prevents division by zero in silence.
  std::vector<std::vector<double>> columns(kWidth);
  double loudest = 1e-12;
  std::vector<float> segment(kSize);
  for (int x = 0; x < kWidth; ++x) {
    size_t centre = frames * x / kWidth;
    for (size_t i = 0; i < kSize; ++i) {
      // The window is centred on the column's frame, so it starts before frame 0 near the left
      // edge; signed arithmetic is needed there.
      long n = static_cast<long>(centre) + static_cast<long>(i) - static_cast<long>(kSize / 2);
      segment[i] = n >= 0 && n < static_cast<long>(frames) ? mono[n] : 0.0f;
    }
    columns[x] = Fourier::Magnitudes(segment.data(), kSize, kSize);
    for (double m : columns[x]) loudest = std::max(loudest, m);
  }
  double binHz = static_cast<double>(kSampleRate) / kSize;
  for (int y = 0; y < kFrequencyHeight; ++y) {
    double fraction = 1.0 - static_cast<double>(y) / (kFrequencyHeight - 1);
    double hz = kLowHz * std::pow(kHighHz / kLowHz, fraction);
    double hzNext = kLowHz * std::pow(kHighHz / kLowHz, fraction + 1.0 / kFrequencyHeight);
    // Rows are evenly spaced in pitch, not in hertz. With a 4096 window the bottom row reads just
    // bin 3, while the top one spans bins 1555 to 1582 and takes their maximum, so a narrow peak
    // is not lost.
    size_t lo = static_cast<size_t>(hz / binHz), hi = std::max(lo, static_cast<size_t>(hzNext / binHz));
    for (int x = 0; x < kWidth; ++x) {
      double m = 0.0;
      for (size_t k = lo; k <= hi && k < columns[x].size(); ++k) m = std::max(m, columns[x][k]);
      double db = 20.0 * std::log10(m / loudest + 1e-12);
      // Shows a 90 dB range: the loudest bin gets the last colour, and -90 dB or less the first.
      canvas.Set(x, top + y, Heat((db + 90.0) / 90.0));
    }
  }
  // A faint line at every C, and a tick every second.
  for (double c = kLowHz; c < kHighHz; c *= 2.0) {
    int y = top + static_cast<int>(std::lround((1.0 - std::log(c / kLowHz) / std::log(kHighHz / kLowHz)) *
                                               (kFrequencyHeight - 1)));
    for (int x = 0; x < kWidth; x += 6) canvas.Set(x, y, 0xff9a90b0);
  }
  double seconds = audio.Seconds();
  for (double s = 1.0; s < seconds; s += 1.0) {
    int x = static_cast<int>(s / seconds * kWidth);
    canvas.VerticalLine(x, top + kFrequencyHeight - 8, top + kFrequencyHeight - 1, 0xffffffff);
  }
}

}  // namespace

void Picture::Save(const std::string& path, const AudioBuffer& audio, bool loop) {
  if (audio.Frames() < 2) throw std::runtime_error(path + ": nothing to draw");
  Canvas canvas;
  canvas.width = kWidth;
  // This must match the steps top takes below: mono comes to 672 rows and stereo to 828.
  canvas.height = audio.channels * (kWaveHeight + kGap) + kEdgeHeight + kGap + kFrequencyHeight;
  canvas.pixels.assign(static_cast<size_t>(canvas.width) * canvas.height, 0xff000000u);
  int top = 0;
  for (int c = 0; c < audio.channels; ++c) {
    DrawWave(canvas, audio, c, top, kWaveHeight);
    top += kWaveHeight + kGap;
  }
  DrawEdges(canvas, audio, loop, top);
  top += kEdgeHeight + kGap;
  DrawSpectrogram(canvas, audio, top);

  // The surface borrows the canvas's pixels instead of copying them, with 4 bytes to each pixel in
  // a row.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(canvas.pixels.data(), canvas.width, canvas.height, 32,
                                                            canvas.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) throw std::runtime_error(path + ": " + SDL_GetError());
  int result = IMG_SavePNG(surface, path.c_str());
  // Freed before the result is checked, so a failed save does not leak the surface.
  SDL_FreeSurface(surface);
  if (result != 0) throw std::runtime_error(path + ": " + IMG_GetError());
}

}  // namespace synth
