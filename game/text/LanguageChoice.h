#pragma once
// The language row of the settings panel: the system's language or one the player picks,
// kept in the settings store (key "language", a code such as "JPN"; absent or empty: the
// system's), never in the save record. A change re-fills every label on screen at once.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/ui/Label.h"
#include "game/text/StringT.h"

namespace game {

class LanguageChoice : public engine::Behaviour {
public:
    static constexpr const char* kKey = "language";

    engine::Ref<engine::Label> choice;
    // "System ({})", {} the name of the system's language
    StringT systemDefault;
    // each language's name in its own words, in the order of StringT::Language
    std::vector<std::string> names;

    // The language to start in: the command line's, else the stored choice when it names a
    // language, else the system's.
    static StringT::Language Stored();
    // Makes a language current for every text and label from now on.
    static void Apply(StringT::Language language);
    // The language the game treats as the system's: the one given on the command line for this
    // run (it also wins over a stored choice), else the system's own.
    static void OverrideSystem(std::optional<StringT::Language> language);
    static StringT::Language System();

    void Next();
    void Previous();
    void OnShow() override;
    static void Describe(engine::ClassBuilder<LanguageChoice>& c);

private:
    // -1 for the system's language, else a StringT::Language.
    int Current() const;
    void Choose(int option);
    void ShowChoice();
};

}  // namespace game
