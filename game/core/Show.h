#pragma once
// Shows or hides a referenced scene object; a reference to nothing (not authored, or
// destroyed) is left alone.
#include "engine/core/GameObject.h"

namespace game {

inline void Show(const engine::Ref<engine::GameObject>& o, bool shown) {
    if (engine::GameObject* g = o.Get()) g->SetActive(shown);
}

}  // namespace game
