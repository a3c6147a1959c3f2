#pragma once
// Every asset the game may load, by kind and name, from assets/index.json (written at build
// time). Names that are not in the index are refused: a name read from a save or a script
// never becomes a file path. Files are read through SDL_RWops so the same code reads from an
// Android package later. Tests may add assets held in memory.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class AssetKind { Scene, Template, Data, Anim, Animator, Sprite, Audio };

const char* AssetKindName(AssetKind kind);

class AssetIndex {
public:
    // Reads <root>/index.json; logs and returns false when it is missing or damaged.
    bool Open(const std::string& root);
    const std::string& Root() const { return root_; }

    bool Has(AssetKind kind, const std::string& name) const;
    std::vector<std::string> Names(AssetKind kind) const;
    // The full path of an indexed asset, or nothing.
    std::optional<std::string> PathOf(AssetKind kind, const std::string& name) const;
    // The bytes of an indexed asset, or nothing (logged) when it is unknown or unreadable.
    std::optional<std::string> ReadText(AssetKind kind, const std::string& name) const;

    // An asset held in memory under a name, as if it were in the index.
    void AddInMemory(AssetKind kind, const std::string& name, std::string text);
    void Clear();

    static AssetIndex& Current();

private:
    std::string root_;
    std::map<AssetKind, std::map<std::string, std::string>> paths_;
    std::map<AssetKind, std::map<std::string, std::string>> memory_;
};

// Reads a whole file through SDL_RWops.
std::optional<std::string> ReadFileBytes(const std::string& path);

}  // namespace engine
