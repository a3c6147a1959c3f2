// Opening the settings store on any file: it never crashes, always ends up able to store
// (a damaged file is moved aside), and what it stores is there on the next open.
//
// An input that starts with "edits:" damages a good store instead: the rest is read as
// (offset high, offset low, byte) triples written over the player's file. When none of them
// touched the player's record where it lies on its page, the record must come back whole.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/runtime/Log.h"
#include "engine/storage/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

constexpr char kEdits[] = "edits:";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string& Record() {
    static const std::string record = "{\"islandSaves\":[{\"islandName\":\"Greenland\"}],\"happiness\":" +
                                      std::string(1500, '7') + "}";
    return record;
}

// A store as the game leaves it, made once: the record, a setting, and a long text that
// spills onto overflow pages.
const std::string& GoodStore(const fs::path& dir) {
    static const std::string bytes = [&] {
        fs::remove_all(dir);
        {
            engine::SettingsStore store(dir.string());
            store.SetString("language", "fr");
            store.SetString("save", Record());
            store.SetString("save.damaged.46000", std::string(9000, 'd'));
        }
        return ReadFile(dir / "settings.sqlite");
    }();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const fs::path dir = fs::temp_directory_path() / ("store-fuzz-" + std::to_string(getpid()));
    static const bool quiet = (engine::Log::SetStderr(false), true);
    (void)quiet;
    const bool edits = size >= sizeof kEdits - 1 && std::memcmp(bytes, kEdits, sizeof kEdits - 1) == 0;
    std::string file;
    bool recordIntact = false;
    if (edits) {
        file = GoodStore(dir / "good");
        // The record's cell: its header a few bytes before the value, the value itself.
        const size_t value = file.find(Record());
        if (value == std::string::npos) std::abort();
        const size_t cellStart = value - 16, cellEnd = value + Record().size();
        recordIntact = true;
        for (size_t i = sizeof kEdits - 1; i + 3 <= size; i += 3) {
            const size_t at = ((size_t{bytes[i]} << 8) | bytes[i + 1]) % file.size();
            file[at] = static_cast<char>(bytes[i + 2]);
            if (at >= cellStart && at < cellEnd) recordIntact = false;
        }
    } else {
        file.assign(reinterpret_cast<const char*>(bytes), size);
    }
    const fs::path data = dir / "data";
    fs::remove_all(data);
    fs::create_directories(data);
    {
        std::ofstream out(data / "settings.sqlite", std::ios::binary);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
    }
    {
        engine::SettingsStore store(data.string());
        if (!store.IsPersistent()) std::abort();
        if (recordIntact && store.GetString("save") != Record()) std::abort();
        store.SetString("after", "written");
    }
    engine::SettingsStore store(data.string());
    if (store.GetString("after") != "written") std::abort();
    if (recordIntact && store.GetString("save") != Record()) std::abort();
    return 0;
}
