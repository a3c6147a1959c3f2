/*
 * Compares this control with the one the UI hit test picks.
 */
#include "engine/ui/Selectable.h"

#include "engine/ui/UiSystem.h"

namespace engine {

bool Selectable::ReceivesAt(Vec2 screen) const { return UiSystem::HandlerAt(screen) == this; }

}  // namespace engine
