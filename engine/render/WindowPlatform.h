#pragma once
// A desktop window (portrait 540×960 by default, resizable, high-DPI aware). Mouse and the
// first touch become the one pointer; minimising and restoring give the background and
// foreground notices and, while minimised, the loop draws nothing and sleeps on events
// (woken when a waker of the application is due); Esc and the Android back key give one back
// notice; closing the window saves as going to the background does, then quits. A quiet
// screen (no input for a while, nothing but looping motion) is drawn ten times a second to
// spare the battery; any input wakes the loop at once. Where OpenGL is a software
// rasteriser, SDL's software renderer draws instead (it costs less).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/MinimisedState.h"
#include "engine/runtime/Platform.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {

class RenderDevice;

class WindowPlatform : public Platform {
public:
    // nullptr (logged) when no window can be made.
    static std::unique_ptr<WindowPlatform> Create(int width, int height);
    ~WindowPlatform() override;

    void PollEvents(Application& app) override;
    double FrameSeconds() override { return frameSeconds_; }
    void Present(Application& app) override;
    void RestartFrameClock() override;
    bool IsHeadless() const override { return false; }

    RenderDevice& Device() { return *device_; }
    // The window's icon, drawn from an SVG sprite of the assets (for desktops that do not
    // take it from the menu entry).
    void SetIcon(const std::string& sprite);
    // How long one sleep while minimised may last when the next wake is `seconds` away.
    static int SleepMs(double seconds);
    // Whether an OpenGL renderer string names a software rasteriser (llvmpipe and the like),
    // where SDL's software renderer is the cheaper way to draw.
    static bool IsSoftwareGl(const std::string& glRenderer);
    bool IsMinimised() const { return minimised_.IsMinimised(); }
    // Whether the window itself is minimised now, as the window system last told SDL.
    bool IsIconic() const;
    // Brings the window back from minimised and in front of the others.
    void Raise();

private:
    WindowPlatform() = default;
    void Handle(const SDL_Event& e, Application& app);
    // Window points to drawable pixels, y up.
    void PointerAt(float windowX, float windowY, float& x, float& y) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<RenderDevice> device_;
    // Minimising posts the background notice and restoring the foreground one, once each way.
    MinimisedState minimised_;
    bool vsync_ = false;
    int64_t fingerId_ = -1;
    uint64_t lastCounter_ = 0;
    double frameSeconds_ = 1.0 / 60.0;
    uint64_t lastInput_ = 0;  // performance counter at the last pointer or key event
};

}  // namespace engine
