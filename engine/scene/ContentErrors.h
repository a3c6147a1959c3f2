#pragma once
// Problems in the game's authored content (scenes, templates, catalogues, animations).
// Each is logged with its file and JSON path. A file that cannot be loaded at all breaks
// the content: the game must stop before it saves anything built on half its content.
// In strict mode, which the program always runs in (tests that load broken fixtures on
// purpose leave it off), any problem at all breaks it.
#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class ContentErrors {
public:
    // Logs the problems found in one file that was still loaded.
    static void Report(const std::vector<std::string>& problems);
    // Logs that a file could not be loaded at all; the content is broken from now on.
    static void Failed(const std::string& problem);
    // The same for a file whose problems were found while reading it; whenSilent stands in
    // when the reader found none to name.
    static void Failed(const std::vector<std::string>& problems, const std::string& whenSilent);

    static bool Broken();
    static std::size_t Count();
    // The first problem that broke the content, for the message the program stops with.
    static const std::string& FirstBreak();

    static void SetStrict(bool strict);
    static bool Strict();
    // Forgets every problem (tests, which load broken content on purpose).
    static void Reset();
};

}  // namespace engine
