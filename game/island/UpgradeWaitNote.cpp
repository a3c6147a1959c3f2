/*
 * Opens and closes a note object and times how long it has been up, taking the object's own active
 * flag as the only record of whether it is open.
 */
#include "game/island/UpgradeWaitNote.h"

#include "engine/core/Codecs.h"
#include "engine/runtime/Time.h"
#include "game/core/Show.h"

namespace game {
using namespace engine;

void UpgradeWaitNote::Describe(ClassBuilder<UpgradeWaitNote>& c) {
    c.Field("note", &UpgradeWaitNote::note);
    c.Field("showSeconds", &UpgradeWaitNote::showSeconds);
    c.Operation("Toggle", &UpgradeWaitNote::Toggle);
}
TINY_CLASS(UpgradeWaitNote);

bool UpgradeWaitNote::Open() const {
    GameObject* n = note.Get();
    return n && n->ActiveSelf();
}

void UpgradeWaitNote::Toggle() {
    // Cleared on each tap so that a note opened again gets its full showSeconds, not what the last
    // showing left over.
    shownFor_ = 0;
    Show(note, !Open());
}

void UpgradeWaitNote::OnFrame() {
    if (!Open()) return;
    shownFor_ += Time::DeltaTime();
    if (shownFor_ >= showSeconds) Show(note, false);
}

// A timer that goes (bought, offered, another island) takes its note with it.
void UpgradeWaitNote::OnHide() { Show(note, false); }

}  // namespace game
