#pragma once
// The strict check of every content file the game ships: scenes, templates, catalogues,
// animation clips and animators, each read as the game reads it.

namespace app {

// Reads all content in the open asset index in strict mode; prints one line per problem
// and a summary. Returns the exit status: 0 when there is none, 1 otherwise.
int CheckAllContent();

}  // namespace app
