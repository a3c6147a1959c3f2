#pragma once
// Shows or hides a referenced scene object, and sets a referenced label's text (or the texts
// its size group must fit); a reference to nothing (not authored, or destroyed) is left alone.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"

namespace game {

inline void Show(const engine::Ref<engine::GameObject>& o, bool shown) {
    if (engine::GameObject* g = o.Get()) g->SetActive(shown);
}

inline void SetLabel(const engine::Ref<engine::Label>& label, const std::string& text) {
    if (engine::Label* l = label.Get()) l->SetText(text);
}

// Every text the cards of the label's size group can show (a whole catalogue), so the group
// keeps one size from page to page; a label with no group is left alone.
inline void FitGroupTo(const engine::Ref<engine::Label>& label, std::vector<std::string> texts) {
    if (engine::Label* l = label.Get(); l && !l->sizeGroup.empty()) engine::Label::SetGroupTexts(l->sizeGroup, std::move(texts));
}

}  // namespace game
