/*
 * Registers Structure and its list of activity spots under the name fluffyActivity.
 */
#include "game/structures/Structure.h"

#include "engine/core/Codecs.h"

namespace game {

void Structure::Describe(engine::ClassBuilder<Structure>& c) { c.Field("fluffyActivity", &Structure::fluffyActivity); }

TINY_CLASS(Structure);

}  // namespace game
