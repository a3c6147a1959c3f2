#pragma once
// Builds object trees from the scene and template JSON formats (docs/scene-format.md).
// Objects are built first, then references by id are resolved; every problem is collected
// with the file name and the JSON path.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ClassRegistry.h"

namespace engine {

class GameObject;

class SceneReader {
public:
    // {"objects": [object, ...]}
    static std::vector<std::unique_ptr<GameObject>> ReadScene(const std::string& text, ReadContext& ctx);
    // A single object tree (a template file).
    static std::unique_ptr<GameObject> ReadTemplate(const std::string& text, ReadContext& ctx);

private:
    static std::unique_ptr<GameObject> ReadObject(const Json& spec, ReadContext& ctx);
};

}  // namespace engine
