#pragma once
// How a track moves from one key to the next.
#include "engine/core/ClassRegistry.h"

namespace engine {

enum class Easing { Linear, Step, EaseIn, EaseOut, EaseInOut, BackOut, BounceOut, Elastic };

// Maps progress u in 0..1 between two keys to the blend weight. BackOut and Elastic
// overshoot 1 on the way (a pop-in that swells past its size and settles).
float Ease(Easing easing, float u);

}  // namespace engine

TINY_ENUM(engine::Easing, {"linear", 0}, {"step", 1}, {"easeIn", 2}, {"easeOut", 3}, {"easeInOut", 4},
          {"backOut", 5}, {"bounceOut", 6}, {"elastic", 7});
