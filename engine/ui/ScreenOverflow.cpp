/*
 * Describes no fields: having the component on an object is the whole setting.
 */
#include "engine/ui/ScreenOverflow.h"

#include "engine/core/Codecs.h"

namespace engine {

void ScreenOverflow::Describe(ClassBuilder<ScreenOverflow>&) {}
TINY_CLASS(ScreenOverflow);

}  // namespace engine
