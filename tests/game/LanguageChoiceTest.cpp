/*
 * Checks which language the game speaks and how the settings row changes it. The choice is a code
 * in the store, where an empty text means the system's language, and an override can take the
 * system's place. The row steps through the languages and shows the current one, and the labels on
 * screen have to follow without a reload. The chosen language and the override are static, so the
 * fixture puts them back after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Label.h"
#include "game/text/LanguageChoice.h"
#include "game/text/StringT.h"
#include "support/GameFixture.h"

using game::LanguageChoice;
using game::StringT;

namespace {

// The raw string needs its own delimiter, because "System ({})" contains a bracket followed by a
// quote, which would end a plain one. The names stand in the order the arrows follow, from English
// to Thai.
const char* kScene = R"json({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Panel", "components": [{"type": "UIText", "Texts": [{"TextBox": {"ref": 1},
        "text": {"EN": "Music", "RU": "Музыка", "JPN": "音楽"}}]}],
     "children": [{"name": "Word", "components": [{"type": "Label", "id": 1}]},
      {"name": "Language", "components": [{"type": "LanguageChoice", "choice": {"ref": 2},
         "systemDefault": {"EN": "System ({})", "RU": "Системный ({})"},
         "names": ["English", "Español", "Français", "Português (Brasil)", "Русский", "简体中文", "繁體中文", "日本語",
                   "Deutsch", "Italiano", "한국어", "Tiếng Việt", "Bahasa Melayu", "ไทย"]}],
       "children": [{"name": "Choice", "components": [{"type": "Label", "id": 2}]}]}]}]}]})json";

class LanguageChoiceTest : public test::GameTest {
protected:
    // Removes the override and returns to English, so that later tests, which compare English
    // texts, do not inherit a language from here.
    ~LanguageChoiceTest() override {
        LanguageChoice::OverrideSystem(std::nullopt);
        LanguageChoice::Apply(StringT::Language::EN);
    }
};

// Both an empty text and an unknown code fall back to the system's language; in those cases the
// table's own language value is not used.
TEST_F(LanguageChoiceTest, TheStoredChoiceWinsOverTheSystemOnlyWhenItNamesALanguage) {
    struct Case {
        const char* stored;
        bool useSystem;
        StringT::Language language;
    } cases[] = {{"", true, {}}, {"JPN", false, StringT::Language::JPN}, {"THAI", false, StringT::Language::THAI},
                 {"Klingon", true, {}}};
    for (const Case& c : cases) {
        store.SetString(LanguageChoice::kKey, c.stored);
        EXPECT_EQ(LanguageChoice::Stored(), c.useSystem ? StringT::FromSystem() : c.language) << c.stored;
    }
}

// The system's entry sits between the last language and the first, so Previous from it gives THAI
// and Next from THAI gives the empty text again.
TEST_F(LanguageChoiceTest, ArrowsGoRoundTheLanguagesAndEveryShownLabelFollowsAtOnce) {
    store.SetString("save", R"({"happiness": 5})");
    LoadSceneText("Settings", kScene);
    Frames(1);
    auto* choice = Get<LanguageChoice>("Canvas/Panel/Language");
    EXPECT_EQ(Text("Canvas/Panel/Language/Choice"), "System (English)");

    choice->Previous();
    EXPECT_EQ(store.GetString(LanguageChoice::kKey), "THAI") << "back from the system's: the last language";
    choice->Next();
    EXPECT_EQ(store.GetString(LanguageChoice::kKey), "") << "after the last: the system's again";
    // Five steps from the system's entry pass English, Spanish, French and Portuguese and end on
    // Russian.
    for (int i = 0; i < 5; ++i) choice->Next();
    EXPECT_EQ(store.GetString(LanguageChoice::kKey), "RU");
    EXPECT_EQ(StringT::language, StringT::Language::RU);
    EXPECT_EQ(Text("Canvas/Panel/Language/Choice"), "Русский");
    EXPECT_EQ(Text("Canvas/Panel/Word"), "Музыка") << "the panel's own words change without reopening it";
    EXPECT_EQ(store.GetString("save"), R"({"happiness": 5})") << "not part of the save record";

    // Writing to the store does not refresh the row, so one step back and one forward return to
    // the system's entry through the row's own code.
    store.SetString(LanguageChoice::kKey, "");
    choice->Previous();
    choice->Next();
    EXPECT_EQ(Text("Canvas/Panel/Language/Choice"), "System (English)");
}

// While an override is set, Stored gives it even though RU is saved, and the row counts as
// standing on the system's entry.
TEST_F(LanguageChoiceTest, ALanguageGivenOnTheCommandLineStandsInForTheSystemsAndTheRowSaysSo) {
    store.SetString(LanguageChoice::kKey, "RU");
    LanguageChoice::OverrideSystem(StringT::Language::JPN);
    LanguageChoice::Apply(LanguageChoice::Stored());
    EXPECT_EQ(StringT::language, StringT::Language::JPN) << "the command line wins over the stored choice";
    LoadSceneText("Settings", kScene);
    Frames(1);
    EXPECT_EQ(Text("Canvas/Panel/Language/Choice"), "System (日本語)") << "the row names the language on screen";

    auto* choice = Get<LanguageChoice>("Canvas/Panel/Language");
    store.SetString(LanguageChoice::kKey, "");
    // With the stored choice emptied, Next picks English for real, so using the arrows does leave
    // the override behind; Previous then returns to it.
    choice->Next();
    EXPECT_EQ(Text("Canvas/Panel/Language/Choice"), "English");
    choice->Previous();
    EXPECT_EQ(StringT::language, StringT::Language::JPN) << "back to the system's: the command line's";
    EXPECT_EQ(Text("Canvas/Panel/Language/Choice"), "System (日本語)");
}

}  // namespace
