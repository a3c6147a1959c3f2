#pragma once
// Wires the engine, the platform services and the game together and runs them.
#include "app/Options.h"

namespace app {

int RunProgram(const Options& options);

}  // namespace app
