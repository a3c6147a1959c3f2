#pragma once
// A small notice on the home screen for what the player must know about their progress:
// that it cannot be stored right now (shown while that lasts), that a damaged save was kept
// aside, either mended or in favour of a new game, or that the save came from a newer
// version of the game, kept untouched aside while this one plays on with it or, when it
// holds no record this one can read, with a new game (shown until tapped away).
#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"
#include "game/text/StringT.h"

namespace game {

class SaveNotice : public engine::Behaviour {
public:
    enum class Kind { None, CannotSave, NewGameAfterDamage, Repaired, NewerVersion, NewerVersionNewGame };

    engine::Ref<engine::GameObject> box;  // shown with the text, hidden without
    engine::Ref<engine::Label> text;
    StringT cannotSave;
    StringT newGameAfterDamage;
    StringT repaired;
    StringT newerVersion;
    StringT newerVersionNewGame;

    void OnFrame() override;
    // Bound to the notice's button: a damage notice goes for good; the one about storing
    // comes back while storing still fails.
    void Dismiss();

    // What the notice says now, from the store and the last load.
    static Kind Current();
    // Forgets a dismissed or latched notice (tests, a new run).
    static void Reset();

    static void Describe(engine::ClassBuilder<SaveNotice>& c);

private:
    Kind shown_ = Kind::None;
};

}  // namespace game
