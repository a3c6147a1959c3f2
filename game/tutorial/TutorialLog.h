#pragma once
// A dialogue box of the tutorials: types its sentences at kCharactersPerSecond. A tap
// completes the sentence being typed, or moves on to the next; past the last one the box's
// end actions run. Actions also run when the box is shown and after each sentence.
#include <deque>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/ActionList.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/runtime/Routine.h"
#include "engine/ui/Label.h"
#include "game/text/StringT.h"
#include "game/core/GameServices.h"

namespace game {

class TutorialLog : public engine::Behaviour {
public:
    // A letter per frame at the usual 60 Hz, at every frame rate.
    static constexpr double kCharactersPerSecond = 60;
    struct Log {
        StringT sentences;
        engine::ActionList _action;
        static void Describe(engine::RecordBuilder<Log>& r);
    };

    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::Label> dialogueText;
    std::vector<Log> log;
    std::deque<Log> logs;
    engine::ActionList _PreAction;
    engine::ActionList _endAction;
    bool typing = false;
    bool startDialogue = false;
    Log currentLog;

    void StartDialogue(const std::vector<Log>& dialogue);
    void DisplayNextSentence();
    void EndDialogue() { _endAction.Invoke(); }
    void SetActiveFalse();
    void UnWait();

    void OnShow() override;

    static void Describe(engine::ClassBuilder<TutorialLog>& c);

private:
    engine::Routine Type(std::string text);
    // The clouds that hold a tap back and the hold on the island screen it lets go.
    Uses<Travel> uses_;
};

}  // namespace game
