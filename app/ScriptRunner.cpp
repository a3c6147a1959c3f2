#include "app/ScriptRunner.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/ScreenMapping.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Time.h"
#include "engine/ui/LabelCheck.h"

namespace app {
using namespace engine;

namespace {

struct Shape {
    const char* name;
    int minArgs;
    int maxArgs;
};

const Shape kCommands[] = {
    {"wait", 1, 1},        {"frames", 1, 1},       {"tap", 2, 2},          {"tap-object", 1, 1},
    {"tap-tag", 1, 2},     {"clock", 1, 1},        {"background", 0, 0},   {"foreground", 0, 0},
    {"focus-lost", 0, 0},  {"focus-gained", 0, 0}, {"back", 0, 0},         {"screenshot", 1, 1},
    {"dump-save", 1, 1},   {"expect-log", 1, 1000}, {"quit", 0, 0},
    {"expect-count", 2, 2},
    {"expect-shown", 1, 1}, {"expect-hidden", 1, 1},
    {"show", 1, 1},        {"hide", 1, 1},         {"check-labels", 0, 1}, {"wait-for", 1, 2},
};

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
constexpr double kMaxScriptFrames = 10'000'000;
constexpr double kMaxTapCoordinate = 100'000;
constexpr double kMaxTapIndex = 100'000;
constexpr int64_t kMaxClockMoveMs = 100LL * 366 * 86'400'000;

// The calendar the game's dates are kept in.
bool ClockInRange(LocalMs t) {
    static const LocalMs first = *CivilTime::Parse("1900-01-01T00:00:00");
    static const LocalMs last = *CivilTime::Parse("9999-12-31T23:59:59");
    return t >= first && t <= last;
}

void Collect(GameObject* o, const std::string& tag, std::vector<GameObject*>& out) {
    if (!o->ActiveSelf()) return;
    if (o->tag == tag) out.push_back(o);
    for (auto& c : o->Children()) Collect(c.get(), tag, out);
}

}  // namespace

std::optional<ScriptRunner> ScriptRunner::Parse(const std::string& file, const std::string& text, std::string& error) {
    ScriptRunner runner;
    runner.file_ = file;
    // Editors on some systems start a UTF-8 file with a byte-order mark.
    std::istringstream in(text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        ScriptCommand c;
        c.line = number;
        std::istringstream words(line.substr(start));
        words >> c.name;
        std::string w;
        while (words >> w) c.args.push_back(w);
        if (c.name == "try") {
            if (c.args.empty() || (c.args[0] != "tap-object" && c.args[0] != "tap-tag" && c.args[0] != "wait-for")) {
                error = fmt::format("{}:{}: try goes before tap-object, tap-tag or wait-for: \"{}\"", file, number,
                                    line.substr(start));
                return std::nullopt;
            }
            c.optional = true;
            c.name = c.args[0];
            c.args.erase(c.args.begin());
        }
        size_t restAt = line.find(c.name, start) + c.name.size();
        size_t restStart = line.find_first_not_of(" \t", restAt);
        c.rest = restStart == std::string::npos ? "" : line.substr(restStart);
        const Shape* shape = nullptr;
        for (const Shape& s : kCommands)
            if (c.name == s.name) shape = &s;
        auto bad = [&](const std::string& why) {
            error = fmt::format("{}:{}: {}: \"{}\"", file, number, why, line.substr(start));
        };
        if (!shape) {
            bad("unknown command");
            return std::nullopt;
        }
        int n = static_cast<int>(c.args.size());
        if (n < shape->minArgs || n > shape->maxArgs) {
            bad(fmt::format("{} takes {} argument{}", c.name, shape->minArgs == shape->maxArgs ? std::to_string(shape->minArgs)
                                                                : fmt::format("{} to {}", shape->minArgs, shape->maxArgs),
                            shape->maxArgs == 1 ? "" : "s"));
            return std::nullopt;
        }
        auto outside = [&](const std::string& arg, double lo, double hi, bool whole) {
            const std::optional<double> v = Number(arg);
            return !v || *v < lo || *v > hi || (whole && std::floor(*v) != *v);
        };
        if (c.name == "wait" && outside(c.args[0], 0, kMaxWaitSeconds, false)) {
            bad(fmt::format("wait takes a number of seconds from 0 to {}", kMaxWaitSeconds));
            return std::nullopt;
        }
        if (c.name == "frames" && outside(c.args[0], 0, kMaxScriptFrames, true)) {
            bad(fmt::format("frames takes a whole number from 0 to {}", kMaxScriptFrames));
            return std::nullopt;
        }
        if (c.name == "tap" && (outside(c.args[0], -kMaxTapCoordinate, kMaxTapCoordinate, false) ||
                                outside(c.args[1], -kMaxTapCoordinate, kMaxTapCoordinate, false))) {
            bad(fmt::format("tap takes two numbers from {} to {}", -kMaxTapCoordinate, kMaxTapCoordinate));
            return std::nullopt;
        }
        if (c.name == "tap-tag" && n == 2 && outside(c.args[1], 0, kMaxTapIndex, true)) {
            bad(fmt::format("tap-tag takes a tag and a whole number from 0 to {}", kMaxTapIndex));
            return std::nullopt;
        }
        if (c.name == "expect-count" && (!Number(c.args[1]) || *Number(c.args[1]) < 0)) {
            bad("expect-count takes a tag and a count from 0");
            return std::nullopt;
        }
        if (c.name == "wait-for" && n == 2 && (!Number(c.args[1]) || *Number(c.args[1]) < 0)) {
            bad("wait-for takes a path and a number of seconds");
            return std::nullopt;
        }
        if (c.name == "clock") {
            const std::string& a = c.args[0];
            bool relative = a[0] == '+' || a[0] == '-';
            const std::optional<int64_t> move = relative ? CivilTime::ParseDurationMs(a) : std::nullopt;
            const std::optional<LocalMs> at = relative ? std::nullopt : CivilTime::Parse(a);
            if (relative ? !move || std::llabs(*move) > kMaxClockMoveMs : !at || !ClockInRange(*at)) {
                bad("clock takes a local time from 1900 to 9999 such as 2026-12-24T10:00:00 or a duration of at most "
                    "100 years such as +2h, +4m59s, -1d");
                return std::nullopt;
            }
        }
        runner.commands_.push_back(std::move(c));
    }
    return runner;
}

bool ScriptRunner::Fail(const ScriptCommand& c, const std::string& message) {
    error_ = fmt::format("{}:{}: {}", file_, c.line, message);
    return false;
}

bool ScriptRunner::BeforeFrame(Application& app, const ScriptEnvironment& env) {
    if (Failed()) return false;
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
            if (waitFramesLeft_-- > 0) return true;
            const ScriptCommand& late = *waitingFor_;
            waitingFor_ = nullptr;
            Fail(late, fmt::format("\"{}\" was not shown in time", late.args[0]));
            if (!late.optional) return false;
            Log::Info("script: skipped: {}", error_);
            error_.clear();
            return BeforeFrame(app, env);
        }
        waitingFor_ = nullptr;
    }
    while (next_ < commands_.size()) {
        const ScriptCommand& c = commands_[next_++];
        if (!Execute(c, app, env)) {
            if (!c.optional || !Failed()) return false;
            Log::Info("script: skipped: {}", error_);
            error_.clear();
            continue;
        }
        if (app.QuitRequested()) return false;
        if (releasePending_) return true;
        if (framesToRun_ > 0) {
            --framesToRun_;
            return true;
        }
        if (waitingFor_) return BeforeFrame(app, env);
    }
    return false;
}

bool ScriptRunner::Execute(const ScriptCommand& c, Application& app, const ScriptEnvironment& env) {
    const std::string& name = c.name;
    auto tapAt = [&](Vec2 screen) {
        app.GetInput().PointerMove(screen);
        app.GetInput().PointerDown(screen);
        releasePending_ = true;
        releaseAt_ = screen;
    };
    if (name == "wait") {
        double dt = app.GetPlatform().FrameSeconds();
        framesToRun_ = static_cast<long>(std::ceil(*Number(c.args[0]) / dt - 1e-9));
    } else if (name == "frames") {
        framesToRun_ = static_cast<long>(*Number(c.args[0]));
    } else if (name == "tap") {
        tapAt(ScreenMapping::Current().ReferenceTopLeftToScreen(
            {static_cast<float>(*Number(c.args[0])), static_cast<float>(*Number(c.args[1]))}));
    } else if (name == "tap-object" || name == "tap-tag") {
        GameObject* target = nullptr;
        if (name == "tap-object") {
            target = app.Scenes().Find(c.args[0]);
            if (!target || !target->ActiveInHierarchy())
                return Fail(c, fmt::format("no shown object at \"{}\"", c.args[0]));
        } else {
            std::vector<GameObject*> tagged;
            for (auto& scene : app.Scenes().Scenes())
                for (auto& root : scene->Roots()) Collect(root.get(), c.args[0], tagged);
            size_t index = c.args.size() > 1 ? static_cast<size_t>(*Number(c.args[1])) : 0;
            if (index >= tagged.size())
                return Fail(c, fmt::format("there are {} shown objects tagged \"{}\"; no number {}", tagged.size(),
                                           c.args[0], index));
            target = tagged[index];
        }
        std::optional<Vec2> at = env.screenCentre ? env.screenCentre(target) : std::nullopt;
        if (!at) return Fail(c, fmt::format("\"{}\" has no place on the screen", target->Path()));
        // In the reference picture's pixels, as `tap` takes them: other drivers (the browser
        // test) tap the same places.
        Vec2 ref = ScreenMapping::Current().ScreenToCanvas(*at);
        Log::Info("script: {} taps {:.0f} {:.0f}", target->Path(), ref.x, ScreenMapping::kReferenceHeight - ref.y);
        tapAt(*at);
    } else if (name == "clock") {
        const std::string& a = c.args[0];
        if (a[0] == '+' || a[0] == '-') {
            const int64_t move = *CivilTime::ParseDurationMs(a);
            if (!ClockInRange(app.GetClock().Now() + move))
                return Fail(c, fmt::format("moving the clock by {} leaves the years 1900 to 9999", a));
            app.GetClock().Move(move);
        } else {
            app.GetClock().Set(*CivilTime::Parse(a));
        }
        Log::Info("clock set to {}", CivilTime::Format(app.GetClock().Now()));
    } else if (name == "background" || name == "foreground" || name == "focus-lost" || name == "focus-gained" ||
               name == "back") {
        // A notice arrives with the next frame, which runs before the next command, so a
        // clock change after "background" happens while the game is away.
        Notice n = name == "background"     ? Notice::ToBackground
                   : name == "foreground"   ? Notice::ToForeground
                   : name == "focus-lost"   ? Notice::FocusLost
                   : name == "focus-gained" ? Notice::FocusGained
                                            : Notice::Back;
        app.PostNotice(n);
        framesToRun_ = 1;
    } else if (name == "screenshot") {
        if (!env.screenshot) return Fail(c, "screenshots need the renderer, which this build does not have");
        std::string err = env.screenshot(c.args[0]);
        if (!err.empty()) return Fail(c, err);
    } else if (name == "dump-save") {
        std::optional<std::string> text = env.savedRecord ? env.savedRecord() : std::nullopt;
        if (!text) return Fail(c, "there is no stored save record");
        std::ofstream out(c.args[0], std::ios::binary);
        out << *text;
        if (!out) return Fail(c, fmt::format("cannot write {}", c.args[0]));
    } else if (name == "expect-count") {
        std::vector<GameObject*> tagged;
        for (auto& scene : app.Scenes().Scenes())
            for (auto& root : scene->Roots()) Collect(root.get(), c.args[0], tagged);
        size_t want = static_cast<size_t>(*Number(c.args[1]));
        if (tagged.size() != want)
            return Fail(c, fmt::format("there are {} shown objects tagged \"{}\", not {}", tagged.size(), c.args[0], want));
    } else if (name == "expect-log") {
        if (!Log::HistoryContains(c.rest)) return Fail(c, fmt::format("the log has no line containing \"{}\"", c.rest));
    } else if (name == "expect-shown" || name == "expect-hidden") {
        GameObject* o = app.Scenes().Find(c.args[0]);
        if (!o) return Fail(c, fmt::format("no object at \"{}\"", c.args[0]));
        if (o->ActiveInHierarchy() != (name == "expect-shown"))
            return Fail(c, fmt::format("\"{}\" is {}", c.args[0], o->ActiveInHierarchy() ? "shown" : "hidden"));
    } else if (name == "wait-for") {
        // Frames pass until the object is shown, at most the given seconds (default 10).
        const double limit = c.args.size() > 1 ? *Number(c.args[1]) : 10.0;
        waitingFor_ = &c;
        waitFramesLeft_ = static_cast<long>(std::ceil(limit / app.GetPlatform().FrameSeconds()));
    } else if (name == "show" || name == "hide") {
        GameObject* target = app.Scenes().Find(c.args[0]);
        if (!target) return Fail(c, fmt::format("no object at \"{}\"", c.args[0]));
        target->SetActive(name == "show");
    } else if (name == "check-labels") {
        // Reported, not fatal: a review wants every finding of every screen in one run.
        const std::string screen = c.args.empty() ? "" : " [" + c.args[0] + "]";
        for (const LabelFinding& f : LabelCheck::Run()) Log::Warning("label check{}: {}", screen, f.Describe());
    } else if (name == "quit") {
        app.Quit();
    }
    return true;
}

}  // namespace app
