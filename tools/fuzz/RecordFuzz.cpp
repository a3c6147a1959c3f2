// The save record's reader on any text: it never crashes or hangs, and whatever it reads
// writes out and reads back to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/ClassRegistry.h"
#include "game/save/SaveManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    engine::ReadContext ctx("save");
    auto record = game::SaveManager::FromJson(text, ctx, {3, 5, 8});
    if (!record) return 0;
    const std::string written = game::SaveManager::ToJson(*record);
    engine::ReadContext again("save");
    auto reread = game::SaveManager::FromJson(written, again, {3, 5, 8});
    if (!reread || !again.Ok() || game::SaveManager::ToJson(*reread) != written) std::abort();
    return 0;
}
