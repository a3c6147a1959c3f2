/*
 * Steps through a ring of fifteen options: -1 for the system's language, then 0 to 13 for the
 * values of StringT::Language. The position is not held in the object; Next and Previous read it
 * back from the settings store through Current. Choose then stores the new code, makes the
 * language current, refills the visible texts and redraws the row. A language given for this run
 * is kept apart in systemOverride, which Current does not look at.
 */
#include "game/text/LanguageChoice.h"

#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/runtime/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/SettingsStore.h"
#include "game/text/UIText.h"

namespace game {
using namespace engine;

void LanguageChoice::Describe(ClassBuilder<LanguageChoice>& c) {
    c.Field("choice", &LanguageChoice::choice);
    c.Field("systemDefault", &LanguageChoice::systemDefault);
    c.Field("names", &LanguageChoice::names);
    c.Operation("Next", &LanguageChoice::Next);
    c.Operation("Previous", &LanguageChoice::Previous);
}
TINY_CLASS(LanguageChoice);

namespace {

// Relies on THAI being the last language and on the values running from 0 without gaps.
constexpr int kLanguages = static_cast<int>(StringT::Language::THAI) + 1;
std::optional<StringT::Language> systemOverride;

// Stopping at a hidden object skips everything beneath it too.
void Refill(GameObject& o) {
    if (!o.ActiveSelf()) return;  // hidden ones are filled when shown
    if (auto* texts = o.GetComponent<UIText>()) texts->OnShow();
    for (const auto& child : o.Children()) Refill(*child);
}

}  // namespace

void LanguageChoice::OverrideSystem(std::optional<StringT::Language> language) { systemOverride = language; }

StringT::Language LanguageChoice::System() { return systemOverride ? *systemOverride : StringT::FromSystem(); }

StringT::Language LanguageChoice::Stored() {
    if (systemOverride) return *systemOverride;
    // Starting from the system's language covers both a missing store and an empty code.
    StringT::Language language = StringT::FromSystem();
    if (SettingsStore* store = SettingsStore::Current()) {
        std::string code = store->GetString(kKey);
        if (!code.empty() && !StringT::FromCode(code, language)) {
            Log::Warning("the stored language \"{}\" is not one of the game's; the system's is used", code);
            language = StringT::FromSystem();
        }
    }
    return language;
}

void LanguageChoice::Apply(StringT::Language language) {
    StringT::language = language;
    Label::SetDefaultLanguage(StringT::LocaleTag(language));
}

// Returns -1 for no store, an empty code or an unknown one. The language is read only after
// FromCode has succeeded and so filled it in.
int LanguageChoice::Current() const {
    SettingsStore* store = SettingsStore::Current();
    StringT::Language language;
    if (!store || !StringT::FromCode(store->GetString(kKey), language)) return -1;
    return static_cast<int>(language);
}

// From 13, 14 reaches kLanguages and wraps to -1; the next step gives 0.
void LanguageChoice::Next() { Choose(Current() + 1 >= kLanguages ? -1 : Current() + 1); }
// From 0 this gives -1, and from -1 it wraps to 13.
void LanguageChoice::Previous() { Choose(Current() <= -1 ? kLanguages - 1 : Current() - 1); }

// The code is stored first because ShowChoice reads the choice back from the store. Option -1
// stores an empty string.
void LanguageChoice::Choose(int option) {
    if (SettingsStore* store = SettingsStore::Current())
        store->SetString(kKey, option < 0 ? std::string() : StringT::Code(static_cast<StringT::Language>(option)));
    Apply(option < 0 ? System() : static_cast<StringT::Language>(option));
    for (const auto& scene : SceneManager::Current().Scenes())
        for (const auto& root : scene->Roots()) Refill(*root);
    ShowChoice();
}

void LanguageChoice::OnShow() { ShowChoice(); }

void LanguageChoice::ShowChoice() {
    Label* label = choice.Get();
    if (!label) return;
    int current = Current();
    auto nameOf = [this](int l) { return l >= 0 && l < static_cast<int>(names.size()) ? names[l] : std::string(); };
    // A stored choice the command line overrides is not what the player sees.
    if (current >= 0 && static_cast<StringT::Language>(current) == StringT::language) {
        label->SetText(nameOf(current));
        return;
    }
    std::string text = systemDefault.Get();
    // Only the first "{}" is replaced; a text without one is shown as it is.
    if (size_t at = text.find("{}"); at != std::string::npos)
        text.replace(at, 2, nameOf(static_cast<int>(StringT::language)));
    label->SetText(text);
}

}  // namespace game
