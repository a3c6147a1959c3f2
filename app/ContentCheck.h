#pragma once
// The one check of every content file the game ships: scenes, templates, catalogues,
// animation clips and animators, each read as the game reads it, and the islands' event
// spots. The game runs it before it starts and stops on any problem; --strict runs it and
// lists every problem.

#include <cstddef>

namespace app {

// Reads all content in the open asset index; every problem goes to ContentErrors, which is
// put in strict mode, so any problem breaks the content. Returns how many files were read.
std::size_t ValidateAllContent();

// --strict: validates, prints one line per problem and a summary. Returns the exit status:
// 0 when there is none, 1 otherwise.
int CheckAllContent();

}  // namespace app
