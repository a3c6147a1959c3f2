#include "game/save/SaveNotice.h"

#include "engine/core/Codecs.h"
#include "engine/storage/SettingsStore.h"
#include "game/save/SaveManager.h"

namespace game {
using namespace engine;

namespace {
// A damage notice is decided once a run (a reload of the main scene loads the new game's
// record and would forget it) and stays until the player taps it away.
SaveNotice::Kind gDamage = SaveNotice::Kind::None;
// Set once a record exists; before that, lastLoad holds just its starting value.
bool gDecided = false;
bool gDismissed = false;
}  // namespace

void SaveNotice::Describe(ClassBuilder<SaveNotice>& c) {
    c.Field("box", &SaveNotice::box);
    c.Field("text", &SaveNotice::text);
    c.Field("cannotSave", &SaveNotice::cannotSave);
    c.Field("newGameAfterDamage", &SaveNotice::newGameAfterDamage);
    c.Field("repaired", &SaveNotice::repaired);
    c.Field("newerVersion", &SaveNotice::newerVersion);
    c.Field("newerVersionNewGame", &SaveNotice::newerVersionNewGame);
    c.Operation("Dismiss", &SaveNotice::Dismiss);
}
TINY_CLASS(SaveNotice);

SaveNotice::Kind SaveNotice::Current() {
    const SettingsStore* store = SettingsStore::Current();
    if (store && !store->IsInMemoryOnly() && !store->IsPersistent()) return Kind::CannotSave;
    if (!gDecided && SaveManager::data) {
        gDecided = true;
        const bool fileKeptAside = store && !store->DamagedFileKeptAs().empty();
        const bool newer = fileKeptAside && store->KeptAsideWasNewer();
        using Outcome = SaveManager::LoadOutcome;
        // A record text that does not parse is damage whoever wrote it; a newer game's file
        // with no record under this game's key holds it in a form this game does not know.
        if (SaveManager::lastLoad == Outcome::NewAfterDamage)
            gDamage = Kind::NewGameAfterDamage;
        else if (fileKeptAside && SaveManager::lastLoad == Outcome::NewPlayer)
            gDamage = newer ? Kind::NewerVersionNewGame : Kind::NewGameAfterDamage;
        else if (newer)
            gDamage = Kind::NewerVersion;
        else if (fileKeptAside)
            gDamage = Kind::Repaired;
    }
    return gDismissed ? Kind::None : gDamage;
}

void SaveNotice::Reset() {
    gDamage = Kind::None;
    gDecided = false;
    gDismissed = false;
}

void SaveNotice::OnFrame() {
    const Kind now = Current();
    if (now == shown_) return;
    shown_ = now;
    if (Label* label = text.Get()) {
        const StringT* words = now == Kind::CannotSave           ? &cannotSave
                               : now == Kind::NewGameAfterDamage ? &newGameAfterDamage
                               : now == Kind::Repaired           ? &repaired
                               : now == Kind::NewerVersion       ? &newerVersion
                               : now == Kind::NewerVersionNewGame ? &newerVersionNewGame
                                                                 : nullptr;
        if (words) label->SetText(words->Get());
    }
    if (GameObject* b = box.Get()) b->SetActive(now != Kind::None);
}

void SaveNotice::Dismiss() {
    if (gDamage != Kind::None) gDismissed = true;
}

}  // namespace game
