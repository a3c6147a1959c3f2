#include "engine/render/WindowPlatform.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "engine/platform/Host.h"
#include "engine/render/RenderDevice.h"
#include "engine/input/Input.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/FramePacing.h"
#include "engine/runtime/Log.h"
#include "engine/scene/AssetIndex.h"

namespace engine {

namespace {

// The name of the GL renderer under an SDL OpenGL renderer when it is a software rasteriser
// (Mesa's llvmpipe under Xvfb or on a machine without a GPU driver), else empty. A renderer
// the player chose through SDL_RENDER_DRIVER is kept as it is.
std::string SoftwareGl(SDL_Renderer* renderer) {
#ifdef __EMSCRIPTEN__
    (void)renderer;
    return {};  // the browser says nothing true about its GPU
#else
    SDL_RendererInfo info;
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) || SDL_GetRendererInfo(renderer, &info) != 0) return {};
    if (std::string(info.name).rfind("opengl", 0) != 0) return {};
    // SDL's GL renderer leaves its context current once made.
    using GetString = const unsigned char* (*)(unsigned int);
    auto glGetString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = glGetString ? glGetString(kGlRenderer) : nullptr;
    return name && WindowPlatform::IsSoftwareGl(reinterpret_cast<const char*>(name)) ? reinterpret_cast<const char*>(name) : std::string();
#endif
}

}  // namespace

bool WindowPlatform::IsSoftwareGl(const std::string& glRenderer) {
    std::string lower;
    for (char c : glRenderer) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* soft : {"llvmpipe", "softpipe", "swiftshader", "software rasterizer", "swrast"})
        if (lower.find(soft) != std::string::npos) return true;
    return false;
}

std::unique_ptr<WindowPlatform> WindowPlatform::Create(int width, int height) {
    // A touch must not also arrive as a synthetic mouse click, nor a click as a touch.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error("cannot open a window: {}", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<WindowPlatform> p(new WindowPlatform());
    p->window_ = SDL_CreateWindow("Tiny Isles", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!p->window_) {
        Log::Error("cannot open a window: {}", SDL_GetError());
        return nullptr;
    }
    SDL_SetWindowMinimumSize(p->window_, 270, 270);
    p->renderer_ = SDL_CreateRenderer(p->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!p->renderer_) {
        Log::Warning("no accelerated renderer ({}); drawing in software", SDL_GetError());
        p->renderer_ = SDL_CreateRenderer(p->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!p->renderer_) {
        Log::Error("cannot draw into the window: {}", SDL_GetError());
        return nullptr;
    }
    // A GL that is itself a software rasteriser costs more than SDL's own software renderer.
    if (std::string gl = SoftwareGl(p->renderer_); !gl.empty()) {
        Log::Info("OpenGL here is a software rasteriser ({}): drawing with SDL's software renderer", gl);
        SDL_DestroyRenderer(p->renderer_);
        // The window's pixels go straight to the display, not through that GL again.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        p->renderer_ = SDL_CreateRenderer(p->window_, -1, SDL_RENDERER_SOFTWARE);
        if (!p->renderer_) {
            Log::Warning("no software renderer ({}); back to OpenGL", SDL_GetError());
            p->renderer_ = SDL_CreateRenderer(p->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        }
        if (!p->renderer_) {
            Log::Error("cannot draw into the window: {}", SDL_GetError());
            return nullptr;
        }
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(p->renderer_, &info) == 0) {
        p->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        Log::Info("drawing with the {} renderer{}", info.name, p->vsync_ ? " (vsync)" : "");
    }
    p->device_ = RenderDevice::ForWindow(p->window_, p->renderer_);
    p->lastCounter_ = SDL_GetPerformanceCounter();
    return p;
}

void WindowPlatform::Raise() {
    SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
}

void WindowPlatform::SetIcon(const std::string& sprite) {
    auto path = AssetIndex::Current().PathOf(AssetKind::Sprite, sprite);
    // An unknown sprite, an unopened file and a failed decode all end in the one warning, with the
    // icon unchanged. The SVG loader does not close the stream, so it is closed here either way.
    SDL_RWops* rw = path ? SDL_RWFromFile(path->c_str(), "rb") : nullptr;
    SDL_Surface* icon = rw ? IMG_LoadSizedSVG_RW(rw, 128, 128) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!icon) {
        Log::Warning("no window icon from {}", sprite);
        return;
    }
    SDL_SetWindowIcon(window_, icon);
    // SDL keeps its own copy of the icon, so the surface can go at once.
    SDL_FreeSurface(icon);
}

WindowPlatform::~WindowPlatform() {
    // The device is built on the renderer and the window. Left to member destruction it would go
    // after this body, when both are already destroyed.
    device_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void WindowPlatform::PointerAt(float wx, float wy, float& x, float& y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    // With a 540 by 960 point window over 1080 by 1920 pixels both factors are 2, so a click at
    // (100, 50) becomes (200, 1820). The lower bound of 1 avoids dividing by zero.
    float kx = static_cast<float>(device_->Width()) / std::max(1, ww);
    float ky = static_cast<float>(device_->Height()) / std::max(1, wh);
    x = wx * kx;
    y = device_->Height() - wy * ky;
}

void WindowPlatform::Handle(const SDL_Event& e, Application& app) {
    Input& in = app.GetInput();
    float x, y;
    if ((e.type >= SDL_KEYDOWN && e.type < SDL_JOYAXISMOTION) || (e.type >= SDL_FINGERDOWN && e.type <= SDL_FINGERMOTION))
        lastInput_ = SDL_GetPerformanceCounter();
    switch (e.type) {
        case SDL_QUIT:
            // Closing the window or logging out (SDL's SIGTERM) saves as going to the background does.
            if (!minimised_.IsMinimised()) app.PostNotice(Notice::ToBackground);
            app.DeliverPendingNotices();
            app.Quit();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                PointerAt(e.button.x, e.button.y, x, y);
                in.PointerDown({x, y});
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                PointerAt(e.button.x, e.button.y, x, y);
                in.PointerUp({x, y});
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && fingerId_ < 0) {
                PointerAt(e.motion.x, e.motion.y, x, y);
                in.PointerMove({x, y});
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touch coordinates are 0..1 of the window.
            if (e.type == SDL_FINGERDOWN && fingerId_ < 0) fingerId_ = e.tfinger.fingerId;
            if (e.tfinger.fingerId != fingerId_) break;
            x = e.tfinger.x * device_->Width();
            y = device_->Height() - e.tfinger.y * device_->Height();
            if (e.type == SDL_FINGERDOWN) in.PointerDown({x, y});
            else if (e.type == SDL_FINGERMOTION) in.PointerMove({x, y});
            else {
                in.PointerUp({x, y});
                fingerId_ = -1;
            }
            break;
        }
        case SDL_KEYDOWN:
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
                app.PostNotice(Notice::Back);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            app.PostNotice(Notice::ToBackground);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            app.PostNotice(Notice::ToForeground);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimised_.OnWindowEvent(MinimisedState::WindowEvent::Minimised, IsIconic(), app);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    minimised_.OnWindowEvent(MinimisedState::WindowEvent::Restored, IsIconic(), app);
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                    minimised_.OnWindowEvent(MinimisedState::WindowEvent::Shown, IsIconic(), app);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: app.PostNotice(Notice::FocusGained); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: app.PostNotice(Notice::FocusLost); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    device_->RefreshSize();
                    device_->Invalidate();
                    break;
                case SDL_WINDOWEVENT_EXPOSED: device_->Invalidate(); break;
                default: break;
            }
            break;
        default: break;
    }
}

// Rounds up so as not to wake just before the time is due: 0.0123 s gives 13 ms. Zero becomes 1
// ms, so the sleep loop cannot spin, and 90 s is cut to 60,000 ms.
int WindowPlatform::SleepMs(double seconds) {
    // Woken at least once a minute, so a clock moved meanwhile costs at most that.
    return static_cast<int>(std::clamp(std::ceil(seconds * 1000.0), 1.0, 60'000.0));
}

bool WindowPlatform::IsIconic() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
}

void WindowPlatform::PollEvents(Application& app) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e, app);
    minimised_.AfterEvents(IsIconic(), app);
    // Minimised: nothing to draw, so sleep on events until restored or closed.
    bool slept = false;
    if (minimised_.IsMinimised()) app.DeliverPendingNotices();
    uint64_t asleepSince = SDL_GetTicks64();
    while (minimised_.IsMinimised() && !app.QuitRequested()) {
        // A clock set by --clock moves with frames; asleep, it moves with the wall clock.
        if (uint64_t t = SDL_GetTicks64(); app.GetClock().IsSet()) {
            app.GetClock().Move(static_cast<int64_t>(t - asleepSince));
            asleepSince = t;
        }
        // Asleep, but what comes due meanwhile (a reminder) still goes out on time.
        double wake = app.RunWakers();
        bool got = wake < 0 ? SDL_WaitEvent(&e) != 0 : SDL_WaitEventTimeout(&e, SleepMs(wake)) != 0;
        if (got) Handle(e, app);
        slept = true;
    }
    if (uint64_t t = SDL_GetTicks64(); slept && app.GetClock().IsSet()) app.GetClock().Move(static_cast<int64_t>(t - asleepSince));
    uint64_t now = SDL_GetPerformanceCounter();
    double dt = static_cast<double>(now - lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
    lastCounter_ = now;
    // Time asleep or stalled is not game time.
    frameSeconds_ = slept ? 1.0 / 60.0 : std::clamp(dt, 1.0 / 1000.0, kMaxFrameSeconds);
}

void WindowPlatform::RestartFrameClock() { lastCounter_ = SDL_GetPerformanceCounter(); }

void WindowPlatform::Present(Application& app) {
    if (minimised_.IsMinimised()) return;
    // A frame that drew nothing new leaves the last one on the screen.
    if (device_->FrameChanged()) SDL_RenderPresent(renderer_);
    SDL_DisplayMode mode;
    int hz = SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    uint64_t now = SDL_GetPerformanceCounter();
    double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    PaceState pace;
    pace.displaySeconds = 1.0 / std::clamp(hz, 30, 240);
    pace.pointerHeld = Input::PointerHeld();
    pace.sinceInput = static_cast<double>(now - lastInput_) / frequency;
    // TINY_ISLES_FRAME_LOG=busy measures every display frame, as while something moves.
    static const bool measureBusy = [] {
        const char* v = SDL_getenv("TINY_ISLES_FRAME_LOG");
        return v && std::string(v) == "busy";
    }();
    pace.busy = app.Busy() || measureBusy;
    pace.nextWake = app.SecondsToNextWake();
    double interval = FrameInterval(pace);
    double ms = 1000.0 * static_cast<double>(now - lastCounter_) / frequency;
    if (host::PacesFrames()) {
        host::HoldNextFrame(HeldSeconds(interval, pace.displaySeconds, ms / 1000.0));
        return;
    }
    // Vsync is not always real (software GL, some virtual displays): never run faster than
    // the display refreshes, so the loop does not spin.
    double frameMs = 1000.0 * interval;
    // Waits for an event rather than sleeping, so a touch is answered on the next frame.
    if (ms < frameMs - 1.0) SDL_WaitEventTimeout(nullptr, static_cast<int>(frameMs - 1.0 - ms));
}

}  // namespace engine
