/*
 * Keeps one process-wide record of content problems: a count, a strict flag and the first problem
 * that broke the content. Report and Failed both log and count, but Failed also breaks the content
 * whatever the mode. Broken then stays true until Reset.
 */
#include "engine/scene/ContentErrors.h"

#include "engine/runtime/Log.h"

namespace engine {

namespace {
struct State {
    bool strict = false;
    std::size_t count = 0;
    std::string firstBreak;
    bool broken = false;
};
State& S() {
    static State state;
    return state;
}
void Break(const std::string& problem) {
    if (S().broken) return;
    S().broken = true;
    S().firstBreak = problem;
}
}  // namespace

void ContentErrors::Report(const std::vector<std::string>& problems) {
    for (const std::string& p : problems) {
        Log::Error("{}", p);
        ++S().count;
        if (S().strict) Break(p);
    }
}

void ContentErrors::Failed(const std::string& problem) {
    Log::Error("{}", problem);
    ++S().count;
    Break(problem);
}

void ContentErrors::Failed(const std::vector<std::string>& problems, const std::string& whenSilent) {
    if (problems.empty()) {
        Failed(whenSilent);
        return;
    }
    // Breaks before reporting, so the first problem is the one kept even outside strict mode.
    // Three problems add three to the count.
    Break(problems.front());
    Report(problems);
}

bool ContentErrors::Broken() { return S().broken; }
std::size_t ContentErrors::Count() { return S().count; }
const std::string& ContentErrors::FirstBreak() { return S().firstBreak; }
void ContentErrors::SetStrict(bool strict) { S().strict = strict; }
bool ContentErrors::Strict() { return S().strict; }
void ContentErrors::Reset() {
    // The mode is a setting and not a problem, so it outlives the reset.
    const bool strict = S().strict;
    S() = State{};
    S().strict = strict;
}

}  // namespace engine
