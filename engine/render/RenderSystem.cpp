/*
 * Draws a frame from start to end. The constructor hooks DrawFrame into the application's render
 * phase; DrawFrame opens a frame on the device, brings the shared ScreenMapping up to date, draws
 * the sprites of the live scenes through the main camera, runs the overlay passes and closes the
 * frame. The passes and the UI locator sit in function-local statics, so they can be registered
 * before a RenderSystem exists.
 */
#include "engine/render/RenderSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/ScreenMapping.h"
#include "engine/platform/Host.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Time.h"

namespace engine {
namespace {

std::vector<RenderSystem::Pass>& Passes() {
    static std::vector<RenderSystem::Pass> passes;
    return passes;
}

RenderSystem::Locator& UILocator() {
    static RenderSystem::Locator locator;
    return locator;
}

// Walks depth first, a parent before its children, and the sort in DrawFrame relies on that order.
// An inactive object ends the walk for its whole subtree, so testing ActiveSelf is enough here.
void CollectSprites(GameObject* o, std::vector<SpriteRenderer*>& out) {
    if (!o->ActiveSelf()) return;
    for (auto& c : o->Components())
        if (auto* s = dynamic_cast<SpriteRenderer*>(c.get())) out.push_back(s);
    for (auto& child : o->Children()) CollectSprites(child.get(), out);
}

// TINY_ISLES_FRAME_LOG=1 logs, every five seconds, the frames drawn a second and the draws a
// frame drawn made: for measuring a window or a page from outside.
class FrameLog {
public:
    // Frames that changed nothing count as frames but not as drawn ones. With 300 frames in
    // exactly five seconds, 150 of them drawn with 3000 draws in all, it logs 60.0, 30.0 and 20.
    void Add(const DrawStats& drawn, bool changed) {
        static const bool on = SDL_getenv("TINY_ISLES_FRAME_LOG") != nullptr;
        if (!on) return;
        uint64_t now = SDL_GetTicks64();
        if (since_ == 0) since_ = now;
        ++frames_;
        if (changed) {
            ++drawnFrames_;
            draws_ += drawn.blits + drawn.fills;
        }
        if (now - since_ < 5000) return;
        double seconds = static_cast<double>(now - since_) / 1000.0;
        Log::Info("frames: {:.1f} a second, {:.1f} drawn a second, {:.0f} draws a drawn frame", frames_ / seconds,
                  drawnFrames_ / seconds, drawnFrames_ ? static_cast<double>(draws_) / drawnFrames_ : 0.0);
        since_ = now;
        frames_ = drawnFrames_ = 0;
        draws_ = 0;
    }

private:
    uint64_t since_ = 0;
    long frames_ = 0, drawnFrames_ = 0, draws_ = 0;
};

}  // namespace

RenderSystem::RenderSystem(Application& app, RenderDevice& device) : device_(device) {
    // The hook captures this, so the system must stay alive, at the same address, for as long as
    // the application may run it.
    app.AddHook(FramePhase::Render, [this] { DrawFrame(); });
}

void RenderSystem::AddOverlayPass(Pass pass) { Passes().push_back(std::move(pass)); }

void RenderSystem::SetUILocator(Locator locator) { UILocator() = std::move(locator); }

std::optional<Vec2> RenderSystem::ScreenCentreOf(GameObject* object) {
    if (!object || !object->ActiveInHierarchy()) return std::nullopt;
    // An empty answer from the locator is not final: the object is then looked for through the
    // camera.
    if (UILocator())
        if (auto p = UILocator()(object)) return p;
    Camera* camera = Camera::Main();
    if (!camera) return std::nullopt;
    Vec3 at = object->transform.Position();
    if (auto* s = object->GetComponent<SpriteRenderer>()) {
        // The middle of the picture, whatever its pivot.
        Vec2 size = s->WorldSize();
        Vec3 k = object->transform.LossyScale();
        // With pivot.x 0, a width of 2 and a scale of 3 the point moves 0.5 * 2 * 3 = 3 units
        // right; a pivot of 0.5 moves nothing.
        at.x += (0.5f - s->pivot.x) * size.x * k.x;
        at.y += (0.5f - s->pivot.y) * size.y * k.y;
    }
    return camera->WorldToScreenPoint(at);
}

void RenderSystem::DrawFrame() {
    ScreenMapping& m = ScreenMapping::Current();
    // The size comes first: the mapping, the canvas and the screen rect below are all worked out
    // from it.
    device_.RefreshSize();
    device_.SetFrameSeconds(Time::SinceStart());
    device_.BeginFrame();
    m.screenWidth = device_.Width();
    m.screenHeight = device_.Height();
    if (auto safe = host::SafeAreaInsets()) {
        // Insets arrive as fractions of the screen: 0.05 on a width of 2000 becomes 100 pixels.
        // When the host gives none, the mapping keeps the values it had.
        m.insetLeft = safe->left * m.screenWidth, m.insetRight = safe->right * m.screenWidth;
        m.insetTop = safe->top * m.screenHeight, m.insetBottom = safe->bottom * m.screenHeight;
    }
    device_.SetBaseClip(nullptr);
    Vec2 origin = m.Origin();
    ScreenRect canvas{origin.x, origin.y, ScreenMapping::kReferenceWidth * m.Scale(),
                      ScreenMapping::kReferenceHeight * m.Scale()};
    ScreenRect screen{0, 0, static_cast<float>(device_.Width()), static_cast<float>(device_.Height())};

    spritesDrawn_ = 0;
    Camera* camera = Camera::Main();
    if (!camera) {
        // Nothing to fill the screen with: the letterbox colour beside the canvas.
        device_.FillRect(screen, kLetterbox);
    } else {
        // The world reaches every edge of a taller or wider screen; only the interface keeps
        // to the canvas.
        sprites_.clear();
        for (auto& scene : SceneManager::Current().Scenes())
            if (scene->IsLive())
                for (auto& root : scene->Roots()) CollectSprites(root.get(), sprites_);
        // The sort has to be stable, or sprites of equal sorting order would lose their hierarchy
        // order.
        std::stable_sort(sprites_.begin(), sprites_.end(),
                         [](const SpriteRenderer* a, const SpriteRenderer* b) { return a->sortingOrder < b->sortingOrder; });
        Projection view = camera->GetProjection();
        // What is drawn before an opaque picture covering the whole screen (the sea) cannot show.
        size_t first = sprites_.size();
        while (first > 0 && !sprites_[first - 1]->Covers(view, screen)) --first;
        // The loop stops one past the topmost covering sprite. If number 2 of five covers, first
        // is 3 and steps back to 2, so 2, 3 and 4 are drawn; 0 means none covers and the
        // background has to be filled.
        if (first == 0) device_.FillRect(screen, camera->backgroundColor);
        else --first;
        for (size_t i = first; i < sprites_.size(); ++i) {
            sprites_[i]->Draw(device_, view);
            ++spritesDrawn_;
        }
    }
    device_.SetBaseClip(&canvas);
    for (Pass& pass : Passes()) pass(device_);
    device_.SetBaseClip(nullptr);
    device_.EndFrame();
    static FrameLog log;
    // Read after EndFrame, since the recorded draws are carried out and counted there.
    log.Add(device_.Stats(), device_.FrameChanged());
}

}  // namespace engine
