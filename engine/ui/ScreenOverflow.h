#pragma once
// Marks a branch of the UI that is drawn past the canvas's edges to the screen's: the opening
// cloud cover, whose clouds reach over the canvas, fills a taller or wider screen with them.
// The rest of the UI is cut at the canvas, so what waits beside it (a panel about to slide in)
// stays unseen.
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"

namespace engine {

class ScreenOverflow : public Component {
public:
    static void Describe(ClassBuilder<ScreenOverflow>& c);
};

}  // namespace engine
