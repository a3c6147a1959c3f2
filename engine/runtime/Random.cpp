#include "engine/runtime/Random.h"

namespace engine {

std::mt19937_64& Random::Engine() {
    static std::mt19937_64 engine{0x7153'1e5ULL};
    return engine;
}

void Random::Seed(uint64_t seed) { Engine().seed(seed); }

void Random::SeedFromDevice() {
    std::random_device device;
    Engine().seed((static_cast<uint64_t>(device()) << 32) ^ device());
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Not std::uniform_int_distribution: each standard library draws from the engine its
    // own way, and a seed must give the same game on the desktop and in the browser.
    // Draws past the last whole multiple of the span are drawn again, so no value is favoured.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    const uint64_t leftover = (UINT64_MAX % span + 1) % span;  // 2^64 mod span
    uint64_t draw = Engine()();
    while (draw > UINT64_MAX - leftover) draw = Engine()();
    return static_cast<int>(min + static_cast<int64_t>(draw % span));
}

float Random::Range(float min, float max) {
    // 24 random bits over 2^24 - 1 steps reaches both ends exactly.
    constexpr uint32_t kSteps = (1u << 24) - 1;
    uint32_t bits = static_cast<uint32_t>(Engine()() >> 40);
    double t = static_cast<double>(bits) / kSteps;
    return static_cast<float>(min + (static_cast<double>(max) - min) * t);
}

}  // namespace engine
