#pragma once
// Frame time and time since start, from the frame loop (a fixed step when headless).
#include <cstdint>

namespace engine {

class Time {
public:
    static float DeltaTime() { return deltaTime_; }
    static double SinceStart() { return sinceStart_; }
    static uint64_t FrameCount() { return frameCount_; }

private:
    friend class Application;
    static inline float deltaTime_ = 0;
    static inline double sinceStart_ = 0;
    static inline uint64_t frameCount_ = 0;
};

}  // namespace engine
