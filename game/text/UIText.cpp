/*
 * Writes each configured text into its label whenever the panel is shown, so a change of
 * StringT::language reaches these labels at the next showing; SetInActive lets registered actions
 * hide the panel's own object.
 */
#include "game/text/UIText.h"

#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "game/core/Show.h"

namespace game {

void UIText::Text::Describe(engine::RecordBuilder<Text>& r) {
    r.Field("TextBox", &Text::TextBox);
    r.Field("text", &Text::text);
}

void UIText::Describe(engine::ClassBuilder<UIText>& c) {
    c.Field("Texts", &UIText::Texts);
    c.Operation("SetInActive", &UIText::SetInActive);
}
TINY_CLASS(UIText);

void UIText::OnShow() {
    for (const Text& t : Texts)
        SetLabel(t.TextBox, t.text.Get());
}

void UIText::SetInActive() { gameObject()->SetActive(false); }

}  // namespace game
