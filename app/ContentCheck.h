#pragma once
// The strict check of every content file the game ships: scenes, templates, catalogues,
// animation clips and animators, each read as the game reads it.

namespace app {

// Reads all content in the open asset index in strict mode; prints one line per problem
// and a summary. Returns the exit status: 0 when there is none, 1 otherwise.
int CheckAllContent();

// Before the game starts: reads the catalogues and checks that every scene is JSON, so
// content that cannot be loaded stops the game before it saves anything (a scene is
// otherwise read only when the player travels to it). Problems go to ContentErrors.
void CheckContentBeforeStart();

}  // namespace app
