/*
 * Computes the blend weight for each easing curve from a progress value, with the ends pinned to
 * exactly 0 and 1.
 */
#include "engine/anim/Easing.h"

#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// Four parabolas of equal steepness, each shifted to its own low point. For u = 0.5 the second
// applies: u becomes about -0.045, giving 0.0156 + 0.75 = 0.766.
float BounceOut(float u) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (u < 1 / d) return n * u * u;
    if (u < 2 / d) {
        u -= 1.5f / d;
        return n * u * u + 0.75f;
    }
    if (u < 2.5f / d) {
        u -= 2.25f / d;
        return n * u * u + 0.9375f;
    }
    u -= 2.625f / d;
    return n * u * u + 0.984375f;
}

}  // namespace

float Ease(Easing easing, float u) {
    // Elastic's formula gives about 1.0005 at u = 1, so the end must be returned directly. Step
    // also relies on this to reach 1.
    if (u <= 0) return 0;
    if (u >= 1) return 1;
    switch (easing) {
        case Easing::Linear: return u;
        case Easing::Step: return 0;
        case Easing::EaseIn: return u * u;
        case Easing::EaseOut: return 1 - (1 - u) * (1 - u);
        case Easing::EaseInOut: return u < 0.5f ? 2 * u * u : 1 - 2 * (1 - u) * (1 - u);
        case Easing::BackOut: {
            // The usual overshoot of about 10 %.
            constexpr float c1 = 1.70158f, c3 = c1 + 1;
            float v = u - 1;
            return 1 + c3 * v * v * v + c1 * v * v;
        }
        case Easing::BounceOut: return BounceOut(u);
        case Easing::Elastic: return std::pow(2.0f, -10 * u) * std::sin((u * 10 - 0.75f) * (2 * kPi / 3)) + 1;
    }
    return u;
}

}  // namespace engine
