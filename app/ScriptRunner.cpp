/*
 * Parses a small test script and plays it against the running application from between its frames.
 * Parse turns the text into checked ScriptCommand entries and refuses the whole script at the
 * first bad line, so the handlers can use their arguments without testing them again. BeforeFrame
 * is then called ahead of each frame: it first settles what earlier commands left open (a finger
 * to lift, frames to pass, an object to wait for) and then runs commands until one of them needs a
 * frame. Handlers don't block; they set that shared state and return. A false from BeforeFrame
 * ends the run, and the stored error tells a failure from a normal end.
 */
#include "app/ScriptRunner.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/ScreenMapping.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Time.h"
#include "engine/storage/ReplaceFile.h"
#include "engine/ui/LabelCheck.h"

namespace app {
using namespace engine;

// One command of a script: checked once when the script is read, carried out between frames.
struct ScriptRunner::Command {
    const char* name;
    int minArgs;
    int maxArgs;
    // Why the arguments (their count already right) are not sound, or "".
    std::string (*check)(const ScriptCommand&);
    // Returns false on failure, after storing the message through Fail.
    Action run;
};

namespace {

// The whole word must be a finite number: "5x" stops after one of its two characters and is
// refused, and so are "inf" and "nan". std::stod throws on text that is no number or is out of
// range, which the catch turns into nothing.
std::optional<double> Number(const std::string& s) {
    try {
        size_t used = 0;
        double v = std::stod(s, &used);
        if (used != s.size() || !std::isfinite(v)) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

// What a script may ask for: enough for any test, never a run that does not end.
constexpr double kMaxWaitSeconds = 86'400;
// Small enough for the cast to long in Frames, even where long has 32 bits.
constexpr double kMaxScriptFrames = 10'000'000;
constexpr double kMaxTapCoordinate = 100'000;
constexpr double kMaxTapIndex = 100'000;
// In milliseconds. Each year counts 366 days so that a hundred calendar years fit however many
// leap years they hold; the LL keeps the product out of 32-bit arithmetic.
constexpr int64_t kMaxClockMoveMs = 100LL * 366 * 86'400'000;

// The calendar the game's dates are kept in.
bool ClockInRange(LocalMs t) {
    // Parsed once, on the first call; both ends belong to the range.
    static const LocalMs first = *CivilTime::Parse("1900-01-01T00:00:00");
    static const LocalMs last = *CivilTime::Parse("9999-12-31T23:59:59");
    return t >= first && t <= last;
}

// A word that is no number counts as outside, so callers need no separate test for it. With whole
// set, 2.5 is refused because its floor is 2, while 3.0 passes.
bool Outside(const std::string& arg, double lo, double hi, bool whole) {
    const std::optional<double> v = Number(arg);
    return !v || *v < lo || *v > hi || (whole && std::floor(*v) != *v);
}

// ---------------------------------------------------------------- argument checks

std::string AnyArguments(const ScriptCommand&) { return {}; }

// Fractions are accepted here; Wait rounds them up to whole frames.
std::string WaitArguments(const ScriptCommand& c) {
    return Outside(c.args[0], 0, kMaxWaitSeconds, false)
               ? fmt::format("wait takes a number of seconds from 0 to {}", kMaxWaitSeconds)
               : "";
}

std::string FramesArguments(const ScriptCommand& c) {
    return Outside(c.args[0], 0, kMaxScriptFrames, true) ? fmt::format("frames takes a whole number from 0 to {}", kMaxScriptFrames)
                                                         : "";
}

// Negative coordinates are let through, so a script can also press beside the reference picture.
std::string TapArguments(const ScriptCommand& c) {
    const bool outside = Outside(c.args[0], -kMaxTapCoordinate, kMaxTapCoordinate, false) ||
                         Outside(c.args[1], -kMaxTapCoordinate, kMaxTapCoordinate, false);
    return outside ? fmt::format("tap takes two numbers from {} to {}", -kMaxTapCoordinate, kMaxTapCoordinate) : "";
}

// The index may be left out, so it is looked at only when there are two arguments.
std::string TapTagArguments(const ScriptCommand& c) {
    return c.args.size() == 2 && Outside(c.args[1], 0, kMaxTapIndex, true)
               ? fmt::format("tap-tag takes a tag and a whole number from 0 to {}", kMaxTapIndex)
               : "";
}

std::string ExpectCountArguments(const ScriptCommand& c) {
    return !Number(c.args[1]) || *Number(c.args[1]) < 0 ? "expect-count takes a tag and a count from 0" : "";
}

std::string WaitForArguments(const ScriptCommand& c) {
    return c.args.size() == 2 && (!Number(c.args[1]) || *Number(c.args[1]) < 0)
               ? "wait-for takes a path and a number of seconds"
               : "";
}

// A leading sign makes the argument a duration, anything else a date. For a duration only its size
// can be judged here; whether the moved clock stays in range depends on the time when the command
// runs, so SetClock tests that.
std::string ClockArguments(const ScriptCommand& c) {
    const std::string& a = c.args[0];
    const bool relative = a[0] == '+' || a[0] == '-';
    const std::optional<int64_t> move = relative ? CivilTime::ParseDurationMs(a) : std::nullopt;
    const std::optional<LocalMs> at = relative ? std::nullopt : CivilTime::Parse(a);
    const bool sound = relative ? move && std::llabs(*move) <= kMaxClockMoveMs : at && ClockInRange(*at);
    return sound ? ""
                 : "clock takes a local time from 1900 to 9999 such as 2026-12-24T10:00:00 or a duration of at most "
                   "100 years such as +2h, +4m59s, -1d";
}

// ---------------------------------------------------------------- finding objects

void Collect(GameObject* o, const std::string& tag, std::vector<GameObject*>& out) {
    // An inactive object hides its whole subtree, so the walk stops here. Since children are
    // reached only through active parents, ActiveSelf is enough to know that an object is shown.
    if (!o->ActiveSelf()) return;
    if (o->tag == tag) out.push_back(o);
    for (auto& c : o->Children()) Collect(c.get(), tag, out);
}

// The order is scene by scene, root by root, each parent before its children. tap-tag counts in
// this order, so changing the walk changes which object an existing script presses.
std::vector<GameObject*> Tagged(Application& app, const std::string& tag) {
    std::vector<GameObject*> tagged;
    for (auto& scene : app.Scenes().Scenes())
        for (auto& root : scene->Roots()) Collect(root.get(), tag, tagged);
    return tagged;
}

// An object counts as within itself, as the walk starts at inner and climbs through the parents.
bool IsWithin(const GameObject* inner, const GameObject* outer) {
    for (const GameObject* o = inner; o; o = o->Parent())
        if (o == outer) return true;
    return false;
}

// ---------------------------------------------------------------- reading a line

// The command word, its words and the text after the command; nothing for a blank or comment line.
std::optional<ScriptCommand> SplitLine(const std::string& line, int number) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') return std::nullopt;
    ScriptCommand c;
    c.line = number;
    std::istringstream words(line.substr(start));
    words >> c.name;
    std::string w;
    while (words >> w) c.args.push_back(w);
    // The rest is cut from the line itself because joining the words would lose the spacing:
    // "expect-log a  b" has the arguments "a" and "b" but the rest "a  b". Spaces at the end of
    // the line stay in it too. On a "try" line the rest still starts with the real command's name,
    // which does no harm as the commands allowed there read only their arguments.
    const size_t restAt = line.find(c.name, start) + c.name.size();
    const size_t restStart = line.find_first_not_of(" \t", restAt);
    c.rest = restStart == std::string::npos ? "" : line.substr(restStart);
    return c;
}

// The plural follows the upper bound: 1 and 1 give "wait takes 1 argument", 1 and 2 give "tap-tag
// takes 1 to 2 arguments".
std::string CountMessage(const char* name, int lo, int hi) {
    const std::string count = lo == hi ? std::to_string(lo) : fmt::format("{} to {}", lo, hi);
    return fmt::format("{} takes {} argument{}", name, count, hi == 1 ? "" : "s");
}

}  // namespace

// Adding a command means adding a row here. Several names may share a handler, which then tells
// them apart by the command's name. The table is static, so the pointers FindCommand returns stay
// valid.
const std::vector<ScriptRunner::Command>& ScriptRunner::Commands() {
    static const std::vector<Command> commands = {
        {"wait", 1, 1, WaitArguments, &ScriptRunner::Wait},
        {"frames", 1, 1, FramesArguments, &ScriptRunner::Frames},
        {"tap", 2, 2, TapArguments, &ScriptRunner::Tap},
        {"tap-object", 1, 1, AnyArguments, &ScriptRunner::TapPath},
        {"tap-tag", 1, 2, TapTagArguments, &ScriptRunner::TapTag},
        {"clock", 1, 1, ClockArguments, &ScriptRunner::SetClock},
        {"background", 0, 0, AnyArguments, &ScriptRunner::PostNotice},
        {"foreground", 0, 0, AnyArguments, &ScriptRunner::PostNotice},
        {"focus-lost", 0, 0, AnyArguments, &ScriptRunner::PostNotice},
        {"focus-gained", 0, 0, AnyArguments, &ScriptRunner::PostNotice},
        {"back", 0, 0, AnyArguments, &ScriptRunner::PostNotice},
        {"screenshot", 1, 1, AnyArguments, &ScriptRunner::Screenshot},
        {"dump-save", 1, 1, AnyArguments, &ScriptRunner::DumpSave},
        {"expect-log", 1, 1000, AnyArguments, &ScriptRunner::ExpectLog},
        {"expect-count", 2, 2, ExpectCountArguments, &ScriptRunner::ExpectCount},
        {"expect-shown", 1, 1, AnyArguments, &ScriptRunner::ExpectShownOrHidden},
        {"expect-hidden", 1, 1, AnyArguments, &ScriptRunner::ExpectShownOrHidden},
        {"wait-for", 1, 2, WaitForArguments, &ScriptRunner::WaitFor},
        {"show", 1, 1, AnyArguments, &ScriptRunner::ShowOrHide},
        {"hide", 1, 1, AnyArguments, &ScriptRunner::ShowOrHide},
        {"check-labels", 0, 1, AnyArguments, &ScriptRunner::CheckLabels},
        {"quit", 0, 0, AnyArguments, &ScriptRunner::Quit},
    };
    return commands;
}

const ScriptRunner::Command* ScriptRunner::FindCommand(const std::string& name) {
    for (const Command& command : Commands())
        if (name == command.name) return &command;
    return nullptr;
}

// On failure the result is empty and error holds file, line number, reason and the offending line;
// no command has run by then.
std::optional<ScriptRunner> ScriptRunner::Parse(const std::string& file, const std::string& text, std::string& error) {
    ScriptRunner runner;
    runner.file_ = file;
    // Editors on some systems start a UTF-8 file with a byte-order mark.
    std::istringstream in(text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted as well, so the numbers in messages match those of
        // an editor.
        ++number;
        // getline leaves the carriage return of a Windows line ending, which would otherwise end
        // up in the rest of the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::optional<ScriptCommand> c = SplitLine(line, number);
        if (!c) continue;
        // "try" before a tap or a wait: a miss is logged and the script goes on.
        if (c->name == "try") {
            if (c->args.empty() || (c->args[0] != "tap-object" && c->args[0] != "tap-tag" && c->args[0] != "wait-for")) {
                error = fmt::format("{}:{}: try goes before tap-object, tap-tag or wait-for: \"{}\"", file, number,
                                    line.substr(line.find_first_not_of(" \t")));
                return std::nullopt;
            }
            c->optional = true;
            // The command takes the place of "try" and its own name leaves the arguments, so "try
            // tap-tag slot 2" becomes tap-tag with "slot" and "2". The count and argument checks
            // below then see an ordinary command.
            c->name = c->args[0];
            c->args.erase(c->args.begin());
        }
        const Command* command = FindCommand(c->name);
        const int n = static_cast<int>(c->args.size());
        // The order matters: the argument check runs only once the count is right, because it
        // indexes the arguments without looking at their number.
        std::string why = !command ? "unknown command"
                          : n < command->minArgs || n > command->maxArgs
                              ? CountMessage(command->name, command->minArgs, command->maxArgs)
                              : command->check(*c);
        if (!why.empty()) {
            error = fmt::format("{}:{}: {}: \"{}\"", file, number, why, line.substr(line.find_first_not_of(" \t")));
            return std::nullopt;
        }
        runner.commands_.push_back(std::move(*c));
    }
    return runner;
}

// Returns false so that a handler can store its message and report failure in one return
// statement.
bool ScriptRunner::Fail(const ScriptCommand& c, const std::string& message) {
    error_ = fmt::format("{}:{}: {}", file_, c.line, message);
    return false;
}

// True asks the caller to run one frame and call again; false means the script has ended, failed
// or quit.
bool ScriptRunner::BeforeFrame(Application& app, const ScriptEnvironment& env) {
    if (Failed()) return false;
    // The finger goes up one call after it went down, so a frame runs while it is pressed and
    // another after the release. A tap therefore takes two frames before the next command starts.
    if (releasePending_) {
        app.GetInput().PointerUp(releaseAt_);
        releasePending_ = false;
        return true;
    }
    if (framesToRun_ > 0) {
        --framesToRun_;
        return true;
    }
    if (waitingFor_) {
        GameObject* target = app.Scenes().Find(waitingFor_->args[0]);
        if (!target || !target->ActiveInHierarchy()) {
            // The object is looked up before the count is touched, so a limit of 500 frames gives
            // 500 frames and one last look after them. A limit of zero means a single look and no
            // frame.
            if (waitFramesLeft_-- > 0) return true;
            // Refers to the entry in commands_, not to waitingFor_, so it can still be used once
            // the pointer is cleared.
            const ScriptCommand& late = *waitingFor_;
            waitingFor_ = nullptr;
            Fail(late, fmt::format("\"{}\" was not shown in time", late.args[0]));
            if (!late.optional) return false;
            Log::Info("script: skipped: {}", error_);
            error_.clear();
            // The wait is over and the error cleared, so this call falls through to the commands
            // after the skipped one.
            return BeforeFrame(app, env);
        }
        waitingFor_ = nullptr;
    }
    while (next_ < commands_.size()) {
        // The index moves on before the command runs, so a command that was skipped or that asked
        // for frames is not run again.
        const ScriptCommand& c = commands_[next_++];
        // Parse has refused unknown names, so the lookup finds an entry.
        if (!(this->*FindCommand(c.name)->run)(c, app, env)) {
            // Only a miss that left a message can be skipped by "try"; any other false ends the
            // script.
            if (!c.optional || !Failed()) return false;
            Log::Info("script: skipped: {}", error_);
            error_.clear();
            continue;
        }
        if (app.QuitRequested()) return false;
        if (releasePending_) return true;
        // The frame about to run is taken off here: "frames 3" leaves 2, and the next two calls
        // use those up. With "frames 0" the loop goes straight on to the next command.
        if (framesToRun_ > 0) {
            --framesToRun_;
            return true;
        }
        // Looks for the object at once, so a wait-for whose object is already shown costs no
        // frame.
        if (waitingFor_) return BeforeFrame(app, env);
    }
    return false;
}

// ---------------------------------------------------------------- taps

bool ScriptRunner::TapAt(Application& app, Vec2 screen) {
    Input& input = app.GetInput();
    input.PointerMove(screen);
    input.PointerDown(screen);
    releasePending_ = true;
    releaseAt_ = screen;
    return true;
}

// A finger on the object's centre: what is on top there must be the object, a part of it or
// what holds it; anything else would take the tap instead.
bool ScriptRunner::TapObject(const ScriptCommand& c, GameObject* target, Application& app, const ScriptEnvironment& env) {
    std::optional<Vec2> at = env.screenCentre ? env.screenCentre(target) : std::nullopt;
    if (!at) return Fail(c, fmt::format("\"{}\" has no place on the screen", target->Path()));
    // In the reference picture's pixels, as `tap` takes them: other drivers (the browser
    // test) tap the same places.
    const Vec2 ref = ScreenMapping::Current().ScreenToCanvas(*at);
    // The canvas counts y upwards from the bottom, while tap counts it downwards from the top.
    // These values serve the messages and the log; the press itself uses the screen point.
    const float x = ref.x, y = ScreenMapping::kReferenceHeight - ref.y;
    // Without this hook the tap is made with no test for covering objects.
    if (env.objectOnTop) {
        GameObject* top = env.objectOnTop(*at);
        if (!top) return Fail(c, fmt::format("nothing at {:.0f} {:.0f} takes a tap, so \"{}\" cannot be tapped", x, y, target->Path()));
        if (!IsWithin(top, target) && !IsWithin(target, top))
            return Fail(c, fmt::format("\"{}\" is covered by \"{}\" at {:.0f} {:.0f}", target->Path(), top->Path(), x, y));
    }
    Log::Info("script: {} taps {:.0f} {:.0f}", target->Path(), x, y);
    return TapAt(app, *at);
}

// Presses a bare point, x then y from the top left of the reference picture, without asking what
// lies there.
bool ScriptRunner::Tap(const ScriptCommand& c, Application& app, const ScriptEnvironment&) {
    return TapAt(app, ScreenMapping::Current().ReferenceTopLeftToScreen(
        {static_cast<float>(*Number(c.args[0])), static_cast<float>(*Number(c.args[1]))}));
}

bool ScriptRunner::TapPath(const ScriptCommand& c, Application& app, const ScriptEnvironment& env) {
    GameObject* target = app.Scenes().Find(c.args[0]);
    if (!target || !target->ActiveInHierarchy()) return Fail(c, fmt::format("no shown object at \"{}\"", c.args[0]));
    return TapObject(c, target, app, env);
}

bool ScriptRunner::TapTag(const ScriptCommand& c, Application& app, const ScriptEnvironment& env) {
    const std::vector<GameObject*> tagged = Tagged(app, c.args[0]);
    // Counted from 0: with three objects found, 2 is the last and 3 fails. Without an index the
    // first is taken.
    const size_t index = c.args.size() > 1 ? static_cast<size_t>(*Number(c.args[1])) : 0;
    if (index >= tagged.size())
        return Fail(c, fmt::format("there are {} shown objects tagged \"{}\"; no number {}", tagged.size(), c.args[0], index));
    return TapObject(c, tagged[index], app, env);
}

// ---------------------------------------------------------------- time and notices

bool ScriptRunner::Wait(const ScriptCommand& c, Application& app, const ScriptEnvironment&) {
    const double dt = app.GetPlatform().FrameSeconds();
    // Rounds up, so at 0.02 seconds a frame "wait 0.05" is 2.5 and becomes 3 frames. The small
    // subtraction keeps a quotient that rounding left a hair above a whole number from costing an
    // extra frame.
    framesToRun_ = static_cast<long>(std::ceil(*Number(c.args[0]) / dt - 1e-9));
    return true;
}

bool ScriptRunner::Frames(const ScriptCommand& c, Application&, const ScriptEnvironment&) {
    framesToRun_ = static_cast<long>(*Number(c.args[0]));
    return true;
}

bool ScriptRunner::SetClock(const ScriptCommand& c, Application& app, const ScriptEnvironment&) {
    const std::string& a = c.args[0];
    if (a[0] == '+' || a[0] == '-') {
        const int64_t move = *CivilTime::ParseDurationMs(a);
        // Tested before the clock is touched, so a refused move leaves it as it was. An absolute
        // time needs no test here, as its range was checked when the script was read.
        if (!ClockInRange(app.GetClock().Now() + move))
            return Fail(c, fmt::format("moving the clock by {} leaves the years 1900 to 9999", a));
        app.GetClock().Move(move);
    } else {
        app.GetClock().Set(*CivilTime::Parse(a));
    }
    Log::Info("clock set to {}", CivilTime::Format(app.GetClock().Now()));
    return true;
}

bool ScriptRunner::PostNotice(const ScriptCommand& c, Application& app, const ScriptEnvironment&) {
    // A notice arrives with the next frame, which runs before the next command, so a clock
    // change after "background" happens while the game is away.
    const std::string& name = c.name;
    // The last branch takes every remaining name as Back, so a new notice command needs its own
    // branch here besides its row in the table.
    app.PostNotice(name == "background"     ? Notice::ToBackground
                   : name == "foreground"   ? Notice::ToForeground
                   : name == "focus-lost"   ? Notice::FocusLost
                   : name == "focus-gained" ? Notice::FocusGained
                                            : Notice::Back);
    framesToRun_ = 1;
    return true;
}

bool ScriptRunner::WaitFor(const ScriptCommand& c, Application& app, const ScriptEnvironment&) {
    // Frames pass until the object is shown, at most the given seconds (default 10).
    const double limit = c.args.size() > 1 ? *Number(c.args[1]) : 10.0;
    // Points into commands_, so that list must not change while a wait is open.
    waitingFor_ = &c;
    waitFramesLeft_ = static_cast<long>(std::ceil(limit / app.GetPlatform().FrameSeconds()));
    return true;
}

bool ScriptRunner::Quit(const ScriptCommand&, Application& app, const ScriptEnvironment&) {
    // Reports success; BeforeFrame sees the request right after and ends the script without an
    // error.
    app.Quit();
    return true;
}

// ---------------------------------------------------------------- files

bool ScriptRunner::Screenshot(const ScriptCommand& c, Application&, const ScriptEnvironment& env) {
    if (!env.screenshot) return Fail(c, "screenshots need the renderer, which this build does not have");
    const std::string err = env.screenshot(c.args[0]);
    // An empty text from the hook means success; any other text becomes the script's error.
    return err.empty() || Fail(c, err);
}

bool ScriptRunner::DumpSave(const ScriptCommand& c, Application&, const ScriptEnvironment& env) {
    // A missing hook and a missing record are treated alike, and the output file is not written in
    // either case.
    std::optional<std::string> text = env.savedRecord ? env.savedRecord() : std::nullopt;
    if (!text) return Fail(c, "there is no stored save record");
    // A failed write leaves whatever file was there whole.
    const std::string error = WriteOutput(c.args[0], *text);
    return error.empty() || Fail(c, error);
}

// ---------------------------------------------------------------- expectations and objects

bool ScriptRunner::ExpectLog(const ScriptCommand& c, Application&, const ScriptEnvironment&) {
    // Searches for the rest of the line with its spacing kept; the separate arguments serve only
    // to require at least one word.
    return Log::HistoryContains(c.rest) || Fail(c, fmt::format("the log has no line containing \"{}\"", c.rest));
}

bool ScriptRunner::ExpectCount(const ScriptCommand& c, Application& app, const ScriptEnvironment&) {
    // Hidden objects are not counted, so "expect-count slot 0" passes when every object with that
    // tag is hidden.
    const size_t found = Tagged(app, c.args[0]).size();
    const size_t want = static_cast<size_t>(*Number(c.args[1]));
    return found == want ||
           Fail(c, fmt::format("there are {} shown objects tagged \"{}\", not {}", found, c.args[0], want));
}

bool ScriptRunner::ExpectShownOrHidden(const ScriptCommand& c, Application& app, const ScriptEnvironment&) {
    GameObject* o = app.Scenes().Find(c.args[0]);
    // An object that does not exist fails expect-hidden too, so a mistyped path cannot pass as
    // hidden.
    if (!o) return Fail(c, fmt::format("no object at \"{}\"", c.args[0]));
    if (o->ActiveInHierarchy() != (c.name == "expect-shown"))
        return Fail(c, fmt::format("\"{}\" is {}", c.args[0], o->ActiveInHierarchy() ? "shown" : "hidden"));
    return true;
}

bool ScriptRunner::ShowOrHide(const ScriptCommand& c, Application& app, const ScriptEnvironment&) {
    // A hidden target is accepted here, unlike for taps, since show has to reach it.
    GameObject* target = app.Scenes().Find(c.args[0]);
    if (!target) return Fail(c, fmt::format("no object at \"{}\"", c.args[0]));
    target->SetActive(c.name == "show");
    return true;
}

bool ScriptRunner::CheckLabels(const ScriptCommand& c, Application&, const ScriptEnvironment&) {
    // Reported, not fatal: a review wants every finding of every screen in one run.
    const std::string screen = c.args.empty() ? "" : " [" + c.args[0] + "]";
    // The optional argument only labels the messages, so that findings from several calls can be
    // told apart.
    for (const LabelFinding& f : LabelCheck::Run()) Log::Warning("label check{}: {}", screen, f.Describe());
    return true;
}

}  // namespace app
