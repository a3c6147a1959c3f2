#pragma once
// Wires the engine, the platform services and the game together and runs them.
#include <string>

#include "app/Options.h"

namespace engine {
class SettingsStore;
}

namespace app {

// Where --save keeps the player's own record.
inline constexpr const char* kReplacedKey = "save.replaced";

// The exit status of a start that found another copy using its data folder (headless, or a
// window whose open copy could not be reached).
inline constexpr int kExitFolderInUse = 4;

// Puts the record in FILE in the store's place (false, nothing changed, when it cannot be read).
bool ImportSave(engine::SettingsStore& store, const std::string& file);

int RunProgram(const Options& options);

}  // namespace app
