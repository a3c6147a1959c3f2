/*
 * Digs upgrade costs out of a scene's JSON text without building any of its objects. The text is
 * parsed, the object tree is searched for the controller component, and its upgrade list becomes a
 * list of numbers. Text that can't be parsed, or lacks one of these parts, gives an empty list.
 */
#include "game/island/UpgradePrices.h"

#include "engine/scene/AssetIndex.h"
#include "engine/scene/ContentJson.h"

namespace game {
using namespace engine;

namespace {

// The first IslandController among the objects, depth first.
const Json* FindController(const Json& objects) {
    if (!objects.is_array()) return nullptr;
    for (const Json& o : objects) {
        if (!o.is_object()) continue;
        if (auto c = o.find("components"); c != o.end() && c->is_array())
            for (const Json& component : *c)
                if (component.is_object() && component.value("type", "") == "IslandController") return &component;
        if (auto kids = o.find("children"); kids != o.end())
            if (const Json* found = FindController(*kids)) return found;
    }
    return nullptr;
}

}  // namespace

std::vector<int> UpgradePrices::FromSceneText(const std::string& text) {
    std::vector<int> prices;
    ReadContext ctx("scene");
    std::optional<Json> scene = ParseContentJson(text, ctx);
    if (!scene || !scene->is_object()) return prices;
    auto objects = scene->find("objects");
    const Json* controller = objects != scene->end() ? FindController(*objects) : nullptr;
    if (!controller) return prices;
    auto upgrades = controller->find("islandUpgrades");
    if (upgrades == controller->end() || !upgrades->is_array()) return prices;
    // Every entry yields a number, even a malformed one, so that a price's position stays equal to
    // its upgrade's index: costs of 50, none and 80 give 50, 0, 80.
    for (const Json& u : *upgrades) {
        auto cost = u.is_object() ? u.find("cost") : u.end();
        // as the controller reads it: an upgrade without a cost costs nothing
        prices.push_back(u.is_object() && cost != u.end() && cost->is_number_integer() ? cost->get<int>() : 0);
    }
    return prices;
}

std::vector<int> UpgradePrices::Of(const std::string& islandName) {
    std::optional<std::string> text = AssetIndex::Current().ReadText(AssetKind::Scene, islandName);
    return text ? FromSceneText(*text) : std::vector<int>{};
}

}  // namespace game
