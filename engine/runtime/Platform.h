#pragma once
// What the frame loop needs from the machine it runs on: events in, pictures out.
namespace engine {

class Application;

class Platform {
public:
    virtual ~Platform() = default;
    // Feeds input and notices for the coming frame. A windowed platform blocks here while
    // the window is minimised.
    virtual void PollEvents(Application& app) = 0;
    // Seconds the coming frame covers.
    virtual double FrameSeconds() = 0;
    virtual void Present(Application& app) {}
    // The time until the coming frame starts now: the wait since the last one (the start
    // preparing its pictures while no frame ran) is not game time.
    virtual void RestartFrameClock() {}
    virtual bool IsHeadless() const = 0;
};

// No window and no audio device; a fixed time step.
class HeadlessPlatform : public Platform {
public:
    explicit HeadlessPlatform(double step = 1.0 / 60.0) : step_(step) {}
    void PollEvents(Application&) override {}
    double FrameSeconds() override { return step_; }
    bool IsHeadless() const override { return true; }
    void SetStep(double step) { step_ = step; }

private:
    double step_;
};

}  // namespace engine
