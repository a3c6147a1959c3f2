/*
 * Goes through the names in the current asset index kind by kind and loads each one for the sake
 * of the errors that loading reports. Scenes get extra steps here: fixups, a check for an empty
 * scene and the island layout. The diary is compared with the structures last. Nothing is handed
 * back but a file count, so a caller learns of problems from ContentErrors, the state shared by
 * both entry points.
 */
#include "app/ContentCheck.h"

#include <cstdio>

#include "app/IslandLayoutCheck.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/scene/AssetIndex.h"
#include "engine/scene/AssetRefCodec.h"
#include "engine/scene/ContentErrors.h"
#include "engine/scene/SceneReader.h"
#include "engine/scene/Template.h"
#include "game/structures/StructureData.h"
#include "game/diary/DiaryData.h"
#include "game/events/EventData.h"
#include "game/fishing/FishData.h"

namespace app {
using namespace engine;

namespace {

// The names are matched one by one, so a new data file counts as a problem until it has a branch
// here.
void LoadCatalogue(const std::string& name) {
    if (name == "structures") game::StructureData::Load(name);
    else if (name == "events") game::EventData::Load(name);
    else if (name == "fish") game::FishData::Load(name);
    else if (name == "diary") game::DiaryData::Load(name);
    else ContentErrors::Failed("data/" + name + ".json: no catalogue of the game is called \"" + name + "\"");
}

// Scenes are read, not opened: nothing in them runs, so nothing is saved. An island is also
// looked over for event spots that hide what stands near them.
void ReadSceneFile(const std::string& name) {
    const std::string file = "scenes/" + name + ".scene.json";
    auto text = AssetIndex::Current().ReadText(AssetKind::Scene, name);
    if (!text) {
        ContentErrors::Failed(file + ": could not be read");
        return;
    }
    ReadContext ctx(file);
    auto roots = SceneReader::ReadScene(*text, ctx);
    // Must come before ctx.Errors() is read, so that whatever resolving adds to the context is
    // reported too.
    ctx.ResolveFixups();
    if (roots.empty()) ContentErrors::Failed(ctx.Errors(), file + ": the scene has no objects");
    else ContentErrors::Report(ctx.Errors());
    for (const auto& root : roots) ContentErrors::Report(IslandLayoutProblems(file, *root));
}

// What one catalogue names in another: the diary's structure numbers.
void CheckAcrossCatalogues() {
    AssetIndex& index = AssetIndex::Current();
    // With either catalogue absent there is nothing to compare, and that alone is not reported
    // here.
    if (!index.Has(AssetKind::Data, "diary") || !index.Has(AssetKind::Data, "structures")) return;
    auto diary = game::DiaryData::Load("diary");
    auto structures = game::StructureData::Load("structures");
    if (!diary || !structures) return;  // already reported
    ReadContext ctx("data/diary.json");
    game::DiaryData::CheckStructureNumbers(*diary, *structures, ctx);
    ContentErrors::Report(ctx.Errors());
}

}  // namespace

std::size_t ValidateAllContent() {
    // Set before the first read, so that the mode covers every file below.
    ContentErrors::SetStrict(true);
    AssetIndex& index = AssetIndex::Current();
    std::size_t files = 0;
    // The comma operator counts a name before its file is read, so a file that fails is still in
    // the total.
    for (const std::string& name : index.Names(AssetKind::Scene)) ++files, ReadSceneFile(name);
    for (const std::string& name : index.Names(AssetKind::Template)) ++files, Template::Load(name);
    for (const std::string& name : index.Names(AssetKind::Anim)) ++files, AnimationClip::Load(name);
    for (const std::string& name : index.Names(AssetKind::Animator)) ++files, AnimatorController::Load(name);
    for (const std::string& name : index.Names(AssetKind::Data)) ++files, LoadCatalogue(name);
    CheckAcrossCatalogues();
    return files;
}

int CheckAllContent() {
    const std::size_t files = ValidateAllContent();
    Template::ClearCache();
    const std::size_t problems = ContentErrors::Count();
    // The summary goes to stderr when there are problems and to stdout when there are none,
    // matching exit status 1 or 0.
    std::fprintf(problems ? stderr : stdout, "content check: %zu files, %zu problems\n", files, problems);
    return problems ? 1 : 0;
}

}  // namespace app
