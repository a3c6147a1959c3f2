#pragma once
// Ties the UI trees to the rest of the engine: one overlay pass that lays out and draws
// every active canvas of the open scenes, the pointer-over-UI hit test, and the screen
// centre of UI objects for scripted taps.
#include <optional>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;
class RenderDevice;
class Selectable;

class UiSystem {
public:
    // Registers the overlay pass and the locator (once) and the hit test on the current
    // Input. Canvases call it when created, so a program need not; calling it again is harmless.
    static void Install();

    // Active root canvases of live scenes, in draw order (sortingOrder, then scene order).
    static std::vector<Canvas*> Canvases();
    // The topmost tap-taking graphic under a screen point, or nullptr.
    static Graphic* RaycastAt(Vec2 screen);
    // The control that a press at the point goes to: the nearest Selectable at or above
    // the topmost graphic there, or nullptr.
    static Selectable* HandlerAt(Vec2 screen);
    // Centre of a UI object on the screen; nothing for objects outside every canvas.
    static std::optional<Vec2> ScreenCentreOf(GameObject* object);

    static void Draw(RenderDevice& device);
};

inline void InstallUi() { UiSystem::Install(); }

}  // namespace engine
