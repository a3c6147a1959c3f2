// The content readers on any text: catalogues, scenes, templates, animation clips and
// animators. None crashes, throws or hangs, whatever the text holds (numbers beyond a
// double, wrong types, deep nesting), and every problem it reports names the file first.
// The first byte picks the reader (s e f d: the catalogues; c scene, t template, a clip,
// m animator; any other byte by its value), the rest is the file's text. References are
// checked against the staged assets' index when there is one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Log.h"
#include "engine/scene/AssetIndex.h"
#include "engine/scene/AssetRefCodec.h"
#include "engine/scene/ContentJson.h"
#include "engine/scene/SceneReader.h"
#include "engine/scene/Template.h"
#include "game/structures/StructureData.h"
#include "game/diary/DiaryData.h"
#include "game/events/EventData.h"
#include "game/fishing/FishData.h"

namespace {

using namespace engine;

void Read(char kind, const std::string& text, ReadContext& ctx) {
    switch (kind) {
        case 's': game::StructureData::FromText(text, ctx); break;
        case 'e': game::EventData::FromText(text, ctx); break;
        case 'f': game::FishData::FromText(text, ctx); break;
        case 'd': game::DiaryData::FromText(text, ctx); break;
        case 'c': {
            auto roots = SceneReader::ReadScene(text, ctx);
            ctx.ResolveFixups();
            break;
        }
        case 't': {
            auto root = SceneReader::ReadTemplate(text, ctx);
            ctx.ResolveFixups();
            break;
        }
        case 'a': AnimationClip::Parse("Fuzz", text, ctx); break;
        default:
            if (auto j = ParseContentJson(text, ctx); j && j->is_object()) AnimatorController::Read(*j, ctx);
            break;
    }
}

char Kind(uint8_t first) {
    static const char kKinds[] = "sefdctam";
    for (const char* k = kKinds; *k; ++k)
        if (first == static_cast<uint8_t>(*k)) return *k;
    return kKinds[first % 8];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const bool ready = [] {
        Log::SetStderr(false);
#ifdef TINY_ISLES_FUZZ_ASSETS
        AssetIndex::Current().Open(TINY_ISLES_FUZZ_ASSETS);
#endif
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    const char kind = Kind(bytes[0]);
    const std::string text(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    const std::string file = std::string("fuzz.") + kind + ".json";
    ReadContext ctx(file);
    ctx.unknownMembersAreErrors = true;
    Read(kind, text, ctx);
    for (const std::string& problem : ctx.Errors())
        if (problem.rfind(file + ": ", 0) != 0) std::abort();
    Template::ClearCache();
    return 0;
}
