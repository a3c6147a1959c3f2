#include "game/tutorial/TutorialLog.h"

#include <algorithm>

#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Time.h"
#include "engine/scene/AssetRefCodec.h"
#include "game/core/Show.h"

namespace game {
using namespace engine;

void TutorialLog::Log::Describe(RecordBuilder<Log>& r) {
    r.Field("sentences", &Log::sentences);
    r.Field("_action", &Log::_action);
}

void TutorialLog::Describe(ClassBuilder<TutorialLog>& c) {
    c.Field("dialogueText", &TutorialLog::dialogueText);
    c.Field("log", &TutorialLog::log);
    c.Field("_PreAction", &TutorialLog::_PreAction);
    c.Field("_endAction", &TutorialLog::_endAction);
    c.Operation("DisplayNextSentence", &TutorialLog::DisplayNextSentence);
    c.Operation("EndDialogue", &TutorialLog::EndDialogue);
    c.Operation("SetActiveFalse", &TutorialLog::SetActiveFalse);
    c.Operation("UnWait", &TutorialLog::UnWait);
}
TINY_CLASS(TutorialLog);

namespace {

// The length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

void TutorialLog::OnShow() {
    typing = true;
    // typing is already true here, so only a false startDialogue makes the first
    // DisplayNextSentence fetch a sentence instead of completing one.
    startDialogue = false;
    logs.clear();
    anim.Reset(gameObject()->GetComponent<Animator>());
    _PreAction.Invoke();
    StartDialogue(log);
}

void TutorialLog::StartDialogue(const std::vector<Log>& dialogue) {
    logs.clear();
    for (const Log& l : dialogue) logs.push_back(l);
    DisplayNextSentence();
}

void TutorialLog::DisplayNextSentence() {
    if (typing && startDialogue) {
        StopAllRoutines();
        SetLabel(dialogueText, currentLog.sentences.Get());
        currentLog._action.Invoke();
        typing = false;
        return;
    }
    // While the opening clouds still cover the box a tap may finish the typing, never more:
    // the words must be readable before a tap passes them.
    if (startDialogue && uses_ && uses_.Get<Travel>().CloudsShown()) return;
    typing = true;
    startDialogue = true;
    if (logs.empty()) {
        _endAction.Invoke();
        return;
    }
    currentLog = logs.front();
    logs.pop_front();
    std::string text = currentLog.sentences.Get();
    if (text.empty()) {
        // Nothing to type: the sentence is shown at once.
        SetLabel(dialogueText, "");
        currentLog._action.Invoke();
        typing = false;
        return;
    }
    StartRoutine(Type(std::move(text)));
}

Routine TutorialLog::Type(std::string text) {
    SetLabel(dialogueText, "");
    // Laid out once as the whole sentence: the letters appear where they stay.
    if (engine::Label* label = dialogueText.Get()) label->SetTypingGoal(text);
    // Whole UTF-8 sequences, so no frame shows half a letter; as many as the time since the
    // start allows (the first at once), so the speed is the same at any frame rate.
    double elapsed = 0;
    size_t at = 0;
    for (long shown = 0; at < text.size();) {
        long due = 1 + static_cast<long>(elapsed * kCharactersPerSecond + 1e-6);
        for (; shown < due && at < text.size(); ++shown) at += SequenceLength(static_cast<unsigned char>(text[at]));
        SetLabel(dialogueText, text.substr(0, std::min(at, text.size())));
        // The whole sentence stays a frame before its action runs, as each letter does.
        co_await NextFrame();
        elapsed += Time::DeltaTime();
    }
    currentLog._action.Invoke();
    typing = false;
}

void TutorialLog::SetActiveFalse() { gameObject()->SetActive(false); }

void TutorialLog::UnWait() {
    if (uses_) uses_.Get<Travel>().HoldIsland(false);
}

}  // namespace game
