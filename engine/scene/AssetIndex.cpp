/*
 * Finds assets by kind and name and reads their text. Open fills a table of paths from index.json,
 * AddInMemory fills a second table of texts, and ReadText looks in memory first, then in the
 * paths, then on disk. Open empties the path table but keeps the texts in memory, while Clear
 * empties both. Current hands out one shared instance.
 */
#include "engine/scene/AssetIndex.h"

#include <algorithm>
#include <filesystem>

#include <SDL.h>

#include <nlohmann/json.hpp>

#include "engine/runtime/Log.h"
#include "engine/scene/ContentErrors.h"
#include "engine/scene/Arrivals.h"

namespace engine {

// These strings are also the section keys Open looks up in index.json, so a changed one makes Open
// skip that section without a message.
const char* AssetKindName(AssetKind kind) {
    switch (kind) {
        case AssetKind::Scene: return "scene";
        case AssetKind::Template: return "template";
        case AssetKind::Data: return "data";
        case AssetKind::Anim: return "anim";
        case AssetKind::Animator: return "animator";
        case AssetKind::Sprite: return "sprite";
        case AssetKind::Audio: return "audio";
    }
    return "?";
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
    // A folder opens like a file on Linux and claims an enormous size.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        // Callers print SDL_GetError() when nothing comes back, so this case sets a reason of its
        // own.
        SDL_SetError("it is a folder, not a file");
        return std::nullopt;
    }
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return std::nullopt;
    std::string out;
    // The reported size is just a hint for the reservation, capped at 64 MiB (67,108,864 bytes).
    // The loop below reads until SDL_RWread returns 0, so a larger file, or one whose size is
    // unknown (negative), still fits by letting the string grow.
    constexpr Sint64 kMostReserved = 64 << 20;
    Sint64 size = SDL_RWsize(rw);
    if (size > 0) out.reserve(static_cast<size_t>(std::min(size, kMostReserved)));
    char buf[16384];
    size_t n;
    while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) out.append(buf, n);
    SDL_RWclose(rw);
    return out;
}

AssetIndex& AssetIndex::Current() {
    static AssetIndex index;
    return index;
}

bool AssetIndex::Open(const std::string& root) {
    root_ = root;
    // Emptied before the read, so a failed Open leaves no entries that would be joined to the new
    // root.
    paths_.clear();
    std::string indexPath = root + "/index.json";
    auto text = ReadFileBytes(indexPath);
    if (!text) {
        ContentErrors::Failed(indexPath + ": could not be read (" + SDL_GetError() + "): the game has no content to load");
        return false;
    }
    // With exceptions off, bad syntax gives a discarded value, which is not an object either, so
    // the one check below covers both cases.
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_object()) {
        ContentErrors::Failed(indexPath + ": /: the asset index is not a JSON object");
        return false;
    }
    const AssetKind kinds[] = {AssetKind::Scene, AssetKind::Template, AssetKind::Data, AssetKind::Anim,
                               AssetKind::Animator, AssetKind::Sprite, AssetKind::Audio};
    for (AssetKind kind : kinds) {
        auto it = j.find(AssetKindName(kind));
        // A kind may be absent from the index: it then has no paths, and nothing is reported.
        if (it == j.end() || !it->is_object()) continue;
        for (auto& [name, path] : it->items()) {
            // Index entries are relative paths inside the asset folder, nothing else.
            const std::string at = indexPath + ": /" + AssetKindName(kind) + "/" + name + ": ";
            if (!path.is_string()) {
                ContentErrors::Report({at + "a path is a string; the entry is left out"});
                continue;
            }
            std::string p = path.get<std::string>();
            // The test looks for ".." anywhere in the text, so "a/../b.json" is refused even
            // though it would end up inside the folder. One bad entry does not stop the others
            // from loading.
            if (p.empty() || p[0] == '/' || p.find("..") != std::string::npos) {
                ContentErrors::Report({at + "the path leads outside the asset folder; the entry is left out"});
                continue;
            }
            paths_[kind][name] = p;
        }
    }
    return true;
}

bool AssetIndex::Has(AssetKind kind, const std::string& name) const {
    auto m = memory_.find(kind);
    if (m != memory_.end() && m->second.count(name)) return true;
    auto p = paths_.find(kind);
    return p != paths_.end() && p->second.count(name);
}

std::vector<std::string> AssetIndex::Names(AssetKind kind) const {
    std::vector<std::string> out;
    if (auto p = paths_.find(kind); p != paths_.end())
        for (auto& [name, _] : p->second) out.push_back(name);
    // Names held only in memory follow the indexed ones, and a name in both tables is listed once:
    // paths {a, c} with memory {b, c} give a, c, b.
    if (auto m = memory_.find(kind); m != memory_.end())
        for (auto& [name, _] : m->second)
            if (!(paths_.count(kind) && paths_.at(kind).count(name))) out.push_back(name);
    return out;
}

// Looks at indexed paths alone, so a name held only in memory has no path here although Has
// returns true for it.
std::optional<std::string> AssetIndex::PathOf(AssetKind kind, const std::string& name) const {
    auto p = paths_.find(kind);
    if (p == paths_.end()) return std::nullopt;
    auto it = p->second.find(name);
    if (it == p->second.end()) return std::nullopt;
    return root_ + "/" + it->second;
}

std::optional<std::string> AssetIndex::ReadText(AssetKind kind, const std::string& name) const {
    // A text in memory hides an indexed file of the same kind and name, and the disk is not
    // touched.
    if (auto m = memory_.find(kind); m != memory_.end()) {
        auto it = m->second.find(name);
        if (it != m->second.end()) return it->second;
    }
    auto path = PathOf(kind, name);
    if (!path) {
        Log::Error("there is no {} named \"{}\" in the asset index", AssetKindName(kind), name);
        return std::nullopt;
    }
    auto bytes = ReadFileBytes(*path);
    // While files are still on their way a missing one may just not be here yet.
    if (!bytes && Arrivals::Pending()) Log::Info("{}: not here yet ({})", *path, SDL_GetError());
    else if (!bytes) Log::Error("{}: cannot read: {}", *path, SDL_GetError());
    return bytes;
}

void AssetIndex::AddInMemory(AssetKind kind, const std::string& name, std::string text) {
    memory_[kind][name] = std::move(text);
}

void AssetIndex::Clear() {
    paths_.clear();
    memory_.clear();
    root_.clear();
}

}  // namespace engine
