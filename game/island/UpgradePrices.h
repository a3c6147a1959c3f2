#pragma once
// The prices of an island's upgrades, read from its scene file without loading it: the
// welcome-back card speaks of islands that are not on screen, and the price lives in one
// place only (the island's own controller).
#include <string>
#include <vector>

namespace game {

class UpgradePrices {
public:
    // The cost of each upgrade of the island with this scene name, in order; empty when the
    // scene is missing or has no controller.
    static std::vector<int> Of(const std::string& islandName);
    // The same, from a scene's text (what Of reads).
    static std::vector<int> FromSceneText(const std::string& text);
};

}  // namespace game
