#pragma once
// Catalogues the designers author as JSON in assets/data/: read once per name and cached for
// the run. Errors are logged with the file name and JSON path, and what could be read is
// kept; a text that is not a JSON object at all gives nullptr. ListNotEmpty names an empty list.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Codecs.h"
#include "engine/runtime/Log.h"
#include "engine/scene/AssetIndex.h"
#include "engine/scene/ContentJson.h"
#include "engine/scene/ContentErrors.h"

namespace game {

template <typename T>
std::shared_ptr<T> ReadDataAsset(const std::string& text, engine::ReadContext& ctx, const std::string& what) {
    const std::optional<engine::Json> parsed = engine::ParseContentJson(text, ctx);
    if (!parsed) return nullptr;
    const engine::Json& j = *parsed;
    if (!j.is_object()) {
        ctx.Error("a " + what + " is a JSON object, found " + engine::detail::JsonTypeName(j));
        return nullptr;
    }
    auto data = std::make_shared<T>();
    engine::Codec<T>::Read(j, *data, ctx);
    return data;
}

// An error at /member when a list the game draws from is empty.
template <typename Item>
void ListNotEmpty(const std::vector<Item>& list, const char* member, const char* why, engine::ReadContext& ctx) {
    if (!list.empty()) return;
    engine::ReadContext::Scope s(ctx, member);
    ctx.Error(why);
}

template <typename T>
std::map<std::string, std::shared_ptr<T>>& DataAssetCache() {
    static std::map<std::string, std::shared_ptr<T>> cache;
    return cache;
}

// rules, when given, checks what a fresh read gave as a whole (an empty list, one field
// against another) and reports into the read's context, so each problem is named once.
template <typename T>
std::shared_ptr<T> LoadDataAsset(const std::string& name, const std::string& what,
                                 void (*rules)(const T&, engine::ReadContext&) = nullptr) {
    auto& cache = DataAssetCache<T>();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto text = engine::AssetIndex::Current().ReadText(engine::AssetKind::Data, name);
    if (!text) {
        // Listed but unreadable: broken. An unlisted name is the referring file's problem.
        if (engine::AssetIndex::Current().Has(engine::AssetKind::Data, name))
            engine::ContentErrors::Failed("data/" + name + ".json: the " + what + " could not be read");
        return nullptr;
    }
    engine::ReadContext ctx("data/" + name + ".json");
    ctx.unknownMembersAreErrors = true;  // authored content: a misspelt member is a mistake
    auto data = ReadDataAsset<T>(*text, ctx, what);
    if (!data) {
        engine::ContentErrors::Failed(ctx.Errors(), "data/" + name + ".json: the " + what + " could not be read");
        return nullptr;
    }
    if (rules) rules(*data, ctx);
    engine::ContentErrors::Report(ctx.Errors());
    cache[name] = data;
    return data;
}

}  // namespace game
