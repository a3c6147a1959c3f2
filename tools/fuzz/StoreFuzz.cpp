// Opening the settings store on any file: it never crashes, always ends up able to store
// (a damaged file is moved aside), and what it stores is there on the next open.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/runtime/Log.h"
#include "engine/storage/SettingsStore.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const fs::path dir = fs::temp_directory_path() / ("store-fuzz-" + std::to_string(getpid()));
    static const bool quiet = (engine::Log::SetStderr(false), true);
    (void)quiet;
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        std::ofstream out(dir / "settings.sqlite", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    }
    {
        engine::SettingsStore store(dir.string());
        if (!store.IsPersistent()) std::abort();
        (void)store.GetString("save");
        store.SetString("save", "after");
    }
    engine::SettingsStore store(dir.string());
    if (store.GetString("save") != "after") std::abort();
    return 0;
}
