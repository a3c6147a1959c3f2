#pragma once
// Whether an island's event spots leave its structures and fluffies in sight: an event's
// bubble (and the object under it) must not cover a slot's structure art, a bought upgrade or a free fluffy,
// or the player cannot see what they built nor tap the fluffy. Read from the island scene's
// own spots, so a moved spot is judged before anyone plays it.

#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace app {

// The problems of one island scene's root object "Island" (its "Slots", "Upgrades", "Spawns"
// and "Fluffies" groups), one line each naming the file, the spawn point and what it covers.
// A scene without such an object is not an island and has none.
std::vector<std::string> IslandLayoutProblems(const std::string& file, const engine::GameObject& root);

}  // namespace app
