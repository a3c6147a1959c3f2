#pragma once
// Fills a panel's fixed labels with their text in the current language each time the
// panel is shown.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/ui/Label.h"
#include "game/text/StringT.h"

namespace game {

class UIText : public engine::Behaviour {
public:
    struct Text {
        engine::Ref<engine::Label> TextBox;
        StringT text;
        static void Describe(engine::RecordBuilder<Text>& r);
    };

    std::vector<Text> Texts;

    void SetInActive();
    void OnShow() override;
    static void Describe(engine::ClassBuilder<UIText>& c);
};

}  // namespace game
