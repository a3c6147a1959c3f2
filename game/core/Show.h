#pragma once
// Shows or hides a referenced scene object, and sets a referenced label's text; a reference
// to nothing (not authored, or destroyed) is left alone.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"

namespace game {

inline void Show(const engine::Ref<engine::GameObject>& o, bool shown) {
    if (engine::GameObject* g = o.Get()) g->SetActive(shown);
}

inline void SetLabel(const engine::Ref<engine::Label>& label, const std::string& text) {
    if (engine::Label* l = label.Get()) l->SetText(text);
}

}  // namespace game
