#pragma once
// The one seedable random generator. Integer ranges exclude the top; float ranges include it.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    static void Seed(uint64_t seed);
    static void SeedFromDevice();
    // [min, max); min when the range is empty.
    static int Range(int min, int max);
    // [min, max], both ends reachable.
    static float Range(float min, float max);
    static float Value() { return Range(0.0f, 1.0f); }

private:
    static std::mt19937_64& Engine();
};

}  // namespace engine
