/*
 * Turns a template name into a shared prototype tree: text from the asset index is parsed, its
 * references are resolved, and the result is kept in one cache for the whole process, so later
 * loads of that name share the same tree.
 */
#include "engine/scene/Template.h"

#include <map>

#include "engine/scene/ContentErrors.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Log.h"
#include "engine/scene/SceneReader.h"

namespace engine {
namespace {
std::map<std::string, std::shared_ptr<Template>>& Cache() {
    static std::map<std::string, std::shared_ptr<Template>> cache;
    return cache;
}
}  // namespace

Template::Template(std::string name, std::unique_ptr<GameObject> root) : name_(std::move(name)), root_(std::move(root)) {}
// Defined here, where GameObject is a complete type; the header only declares it, and unique_ptr
// cannot delete an incomplete type.
Template::~Template() = default;

std::shared_ptr<Template> Template::Load(const std::string& name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto text = AssetIndex::Current().ReadText(AssetKind::Template, name);
    if (!text) {
        // Listed but unreadable (removed, a folder): the content is broken. An unlisted name
        // is the referring file's problem, reported where it is read.
        if (AssetIndex::Current().Has(AssetKind::Template, name)) ContentErrors::Failed("templates/" + name + ".json: could not be read");
        return nullptr;
    }
    ReadContext ctx("templates/" + name + ".json");
    std::unique_ptr<GameObject> root = SceneReader::ReadTemplate(*text, ctx);
    // Runs before the errors are looked at, so that references that do not resolve are reported
    // with the rest.
    ctx.ResolveFixups();
    if (!root) {
        ContentErrors::Failed(ctx.Errors(), "templates/" + name + ".json: could not be read");
        return nullptr;
    }
    ContentErrors::Report(ctx.Errors());
    auto t = std::make_shared<Template>(name, std::move(root));
    // Only a success is cached; a name that failed is read again at the next call.
    cache[name] = t;
    return t;
}

// Drops the cache's share only: a template still held elsewhere lives on, and the next Load of its
// name builds a separate one.
void Template::ClearCache() { Cache().clear(); }

}  // namespace engine
