#include "engine/platform/Host.h"

#include <SDL.h>
#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/ScreenMapping.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/runtime/Application.h"
#include "engine/scene/Arrivals.h"

#include "engine/ui/Label.h"

namespace engine::host {
namespace {

// ICU finds the data kept out of the program (the Japanese phrase dictionary, fetched after
// the first frame) in /icu, where the page's package puts it.
[[maybe_unused]] const bool kIcuDataFolderSet = setenv("ICU_DATA", "/icu", 0) == 0;

struct Frames {
    std::function<bool()> frame;
    std::function<int()> finish;
    bool over = false;
};
Frames* gFrames = nullptr;  // lives as long as the page
Application* gApp = nullptr;
bool gHidden = false;
double gHeldUntil = 0;  // emscripten_get_now() milliseconds

void Tick(void*) {
    if (!gFrames || gFrames->over) return;
    if (emscripten_get_now() < gHeldUntil) {
        // A touch or key ends the hold, so the answer comes on this animation frame.
        SDL_PumpEvents();
        if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
    }
    gHeldUntil = 0;
    if (gFrames->frame()) return;
    gFrames->over = true;
    emscripten_cancel_main_loop();
    gApp = nullptr;
    gFrames->finish();
}

}  // namespace

int RunFrames(std::function<bool()> frame, std::function<int()> finish) {
    gFrames = new Frames{std::move(frame), std::move(finish)};
    // 0 frames per second: one call per animation frame of the page.
    emscripten_set_main_loop_arg(Tick, nullptr, 0, 0);
    return 0;
}

bool PacesFrames() { return true; }

bool HasThreads() { return false; }

bool AudioWaitsForInput() { return true; }

// cmake/web/Web.cmake checks the staged assets with the desktop build's --strict before packing them.
bool ContentCheckedWhenBuilt() { return true; }

namespace {

std::function<bool()> gSlice;  // work between frames, while it says more is due
bool gSliceDue = false;

void RunSlice(void*) {
    gSliceDue = false;
    if (!gSlice) return;
    if (gSlice()) {
        gSliceDue = true;
        emscripten_async_call(RunSlice, nullptr, 0);
    } else {
        gSlice = nullptr;
    }
}

}  // namespace

void WorkBetweenFrames(std::function<bool()> slice) {
    gSlice = std::move(slice);
    if (gSliceDue) return;
    gSliceDue = true;
    // A timer of no delay: a task of its own, after what the browser has waiting.
    emscripten_async_call(RunSlice, nullptr, 0);
}

void HoldNextFrame(double seconds) { gHeldUntil = seconds > 0 ? emscripten_get_now() + 1000.0 * seconds : 0; }

double MsSinceStart() { return emscripten_get_now(); }

namespace {

// A hidden probe padded by the CSS insets, read again whenever the page changes size (turning
// the phone moves the notch); `edge` 0..3 is left, right, top, bottom, as a fraction of the page.
EM_JS(double, SafeInsetFraction, (int edge), {
    if (!Module['safeInsets']) {
        var probe = document.createElement('div');
        probe.style.cssText = 'position:fixed;left:0;top:0;visibility:hidden;pointer-events:none;' +
            'padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)';
        document.body.appendChild(probe);
        var read = function() {
            var s = getComputedStyle(probe);
            var w = Math.max(1, window.innerWidth);
            var h = Math.max(1, window.innerHeight);
            Module['safeInsets'] = [parseFloat(s.paddingLeft) / w || 0, parseFloat(s.paddingRight) / w || 0,
                                    parseFloat(s.paddingTop) / h || 0, parseFloat(s.paddingBottom) / h || 0];
        };
        read();
        window.addEventListener('resize', read);
    }
    return Module['safeInsets'][edge];
});

}  // namespace

std::optional<SafeInsets> SafeAreaInsets() {
    SafeInsets insets;
    insets.left = static_cast<float>(SafeInsetFraction(0));
    insets.right = static_cast<float>(SafeInsetFraction(1));
    insets.top = static_cast<float>(SafeInsetFraction(2));
    insets.bottom = static_cast<float>(SafeInsetFraction(3));
    return insets;
}

void ReadyToPlay() {
    EM_ASM({
        if (Module['readyToPlay']) Module['readyToPlay']();
    });
}

void ShowWaiting(bool waiting) {
    static int shown = -1;
    if (shown == static_cast<int>(waiting)) return;
    shown = waiting;
    EM_ASM({
        if (Module['showWaiting']) Module['showWaiting'](!!$0);
    }, waiting);
}

void LanguageInUse(const std::string& tag) {
    EM_ASM({
        if (Module['languageInUse']) Module['languageInUse'](UTF8ToString($0));
    }, tag.c_str());
}

void PersistStorage() {
    EM_ASM({
        if (Module['persistStorage']) Module['persistStorage']();
    });
}

StoreJournal SettingsJournal() { return StoreJournal::Memory; }

}  // namespace engine::host

// Called by the page's listeners below.
extern "C" {

EMSCRIPTEN_KEEPALIVE void tiny_isles_page_hidden() {
    using namespace engine;
    if (!host::gApp || host::gHidden) return;
    host::gHidden = true;
    // No animation frame comes while the tab is hidden, and a tab being closed gets none
    // at all: the game saves now.
    host::gApp->PostNotice(Notice::ToBackground);
    host::gApp->DeliverPendingNotices();
    host::PersistStorage();
}

// The page fetches files after the first playable frame: it says when some are on their way
// and when a batch has arrived in the file system.
EMSCRIPTEN_KEEPALIVE void tiny_isles_files_pending(int pending) { engine::Arrivals::SetPending(pending != 0); }

EMSCRIPTEN_KEEPALIVE void tiny_isles_files_arrived() { engine::Arrivals::Arrived(); }

// Every label on screen as [object path, text], so a browser test reads what the player
// sees without looking into the saved files. Read only.
EMSCRIPTEN_KEEPALIVE const char* tiny_isles_shown_labels() {
    using namespace engine;
    static std::string answer;
    nlohmann::json shown = nlohmann::json::array();
    auto visit = [&shown](auto& self, GameObject* o) -> void {
        if (!o->ActiveSelf()) return;
        if (auto* label = o->GetComponent<Label>(); label) shown.push_back({o->Path(), label->GetText()});
        for (auto& child : o->Children()) self(self, child.get());
    };
    if (host::gApp)
        for (auto& scene : host::gApp->Scenes().Scenes())
            for (auto& root : scene->Roots()) visit(visit, root.get());
    answer = shown.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return answer.c_str();
}

// Where each shown object with the tag is, in the reference picture's pixels from the top
// left (as the desktop's scripts tap), so a browser test taps what the player would. Read only.
EMSCRIPTEN_KEEPALIVE const char* tiny_isles_places_of(const char* tag) {
    using namespace engine;
    static std::string answer;
    nlohmann::json places = nlohmann::json::array();
    const std::string wanted = tag ? tag : "";
    auto visit = [&](auto& self, GameObject* o) -> void {
        if (!o->ActiveSelf()) return;
        if (o->tag == wanted) {
            // A world object that takes taps is tapped where its collider is.
            std::optional<Vec2> at;
            if (auto* collider = o->GetComponent<Collider>())
                if (Camera* camera = Camera::Main())
                    at = camera->WorldToScreenPoint({collider->WorldCentre().x, collider->WorldCentre().y, 0});
            if (!at) at = RenderSystem::ScreenCentreOf(o);
            if (at) {
                const Vec2 ref = ScreenMapping::Current().ScreenToCanvas(*at);
                places.push_back({ref.x, ScreenMapping::kReferenceHeight - ref.y});
            }
        }
        for (auto& child : o->Children()) self(self, child.get());
    };
    if (host::gApp)
        for (auto& scene : host::gApp->Scenes().Scenes())
            for (auto& root : scene->Roots()) visit(visit, root.get());
    answer = places.dump();
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE void tiny_isles_page_shown() {
    using namespace engine;
    if (!host::gApp || !host::gHidden) return;
    host::gHidden = false;
    host::gApp->PostNotice(Notice::ToForeground);
}
}

namespace engine::host {

void WatchLifecycle(Application& app) {
    gApp = &app;
    EM_ASM({
        document.addEventListener('visibilitychange', function() {
            if (document.visibilityState === 'hidden') Module['_tiny_isles_page_hidden']();
            else Module['_tiny_isles_page_shown']();
        });
        window.addEventListener('pagehide', function() { Module['_tiny_isles_page_hidden'](); });
        // A frozen page may be discarded without another word.
        document.addEventListener('freeze', function() { Module['_tiny_isles_page_hidden'](); });
        // What the game shows, for the browser tests.
        Module['shownLabels'] = function() { return JSON.parse(UTF8ToString(Module['_tiny_isles_shown_labels']())); };
        Module['placesOf'] = function(tag) {
            return JSON.parse(UTF8ToString(withStackSave(function() { return Module['_tiny_isles_places_of'](allocateUTF8OnStack(tag)); })));
        };
        window.addEventListener('pageshow', function(e) {
            if (e.persisted && document.visibilityState !== 'hidden') Module['_tiny_isles_page_shown']();
        });
    });
}

}  // namespace engine::host
