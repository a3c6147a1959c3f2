#pragma once
// Runs a headless script: one command a line, carried out in order between frames.
//   wait SECONDS | frames N | tap X Y | tap-object PATH | tap-tag TAG [N]
//   clock 2026-12-24T10:00:00 | clock +2h | background | foreground | focus-lost | focus-gained | back
//   screenshot FILE | dump-save FILE | expect-log TEXT | expect-count TAG N | quit
//   expect-shown PATH | expect-hidden PATH
//   show PATH | hide PATH (any object, hidden or not) | check-labels [SCREEN] (logs each label finding)
//   wait-for PATH [SECONDS] (frames pass until the object is shown; fails after SECONDS, default 10)
//   try tap-object PATH | try tap-tag TAG [N] | try wait-for PATH [SECONDS] (a miss is logged and
//   skipped, so a driver that cannot know which pop-ups a start brings can still dismiss them)
// tap takes reference-canvas coordinates (1080×1920, origin top-left, as read off a
// screenshot). tap-object and tap-tag tap the object's centre as a finger would: what is on
// top there gets the tap, so an object covered by another (a pop-up over the island) is an
// error naming what covers it. Blank lines and lines starting with # are skipped.
// Every command is one entry of the runner's command table: its name, how many arguments it
// takes, how they are checked when the script is read, and what it does.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class Application;
class GameObject;
}  // namespace engine

namespace app {

struct ScriptCommand {
    int line = 0;
    std::string name;
    std::vector<std::string> args;
    std::string rest;  // everything after the command word, for expect-log
    bool optional = false;  // written with "try": a failure is logged and the script goes on
};

// What a script needs from the rest of the program.
struct ScriptEnvironment {
    // Writes a PNG of the current frame; returns an error text, empty on success.
    std::function<std::string(const std::string& file)> screenshot;
    // The stored save text, or nothing.
    std::function<std::optional<std::string>()> savedRecord;
    // The screen point (pixels, y up) at the centre of a shown object.
    std::function<std::optional<engine::Vec2>(engine::GameObject*)> screenCentre;
    // The object a finger's press at a screen point reaches (the topmost tap-taking UI
    // graphic, else the world object the island's tap picks), or null. Unset: taps are not
    // checked for covers.
    std::function<engine::GameObject*(engine::Vec2 screen)> objectOnTop;
};

class ScriptRunner {
public:
    // Parses the whole script first; a bad line is an error naming the file and the line.
    static std::optional<ScriptRunner> Parse(const std::string& file, const std::string& text, std::string& error);

    // Carries out commands until one needs frames to pass. Returns false when the script
    // is over (or failed: see Failed()).
    bool BeforeFrame(engine::Application& app, const ScriptEnvironment& env);
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    bool Finished() const {
        return next_ >= commands_.size() && framesToRun_ == 0 && !releasePending_ && !waitingFor_;
    }

private:
    struct Command;
    using Action = bool (ScriptRunner::*)(const ScriptCommand&, engine::Application&, const ScriptEnvironment&);
    // The command table, in one place.
    static const std::vector<Command>& Commands();
    static const Command* FindCommand(const std::string& name);

    bool Fail(const ScriptCommand& c, const std::string& message);
    bool TapAt(engine::Application& app, engine::Vec2 screen);
    bool TapObject(const ScriptCommand& c, engine::GameObject* target, engine::Application& app, const ScriptEnvironment& env);

    // The commands' actions: false when the command failed (Error() says why).
    bool Wait(const ScriptCommand& c, engine::Application& app, const ScriptEnvironment& env);
    bool Frames(const ScriptCommand& c, engine::Application& app, const ScriptEnvironment& env);
    bool Tap(const ScriptCommand& c, engine::Application& app, const ScriptEnvironment& env);
    bool TapPath(const ScriptCommand& c, engine::Application& app, const ScriptEnvironment& env);
    bool TapTag(const ScriptCommand& c, engine::Application& app, const ScriptEnvironment& env);
    bool SetClock(const ScriptCommand& c, engine::Application& app, const ScriptEnvironment& env);
    bool PostNotice(const ScriptCommand& c, engine::Application& app, const ScriptEnvironment& env);
    bool Screenshot(const ScriptCommand& c, engine::Application& app, const ScriptEnvironment& env);
    bool DumpSave(const ScriptCommand& c, engine::Application& app, const ScriptEnvironment& env);
    bool ExpectLog(const ScriptCommand& c, engine::Application& app, const ScriptEnvironment& env);
    bool ExpectCount(const ScriptCommand& c, engine::Application& app, const ScriptEnvironment& env);
    bool ExpectShownOrHidden(const ScriptCommand& c, engine::Application& app, const ScriptEnvironment& env);
    bool WaitFor(const ScriptCommand& c, engine::Application& app, const ScriptEnvironment& env);
    bool ShowOrHide(const ScriptCommand& c, engine::Application& app, const ScriptEnvironment& env);
    bool CheckLabels(const ScriptCommand& c, engine::Application& app, const ScriptEnvironment& env);
    bool Quit(const ScriptCommand& c, engine::Application& app, const ScriptEnvironment& env);

    std::string file_;
    std::vector<ScriptCommand> commands_;
    size_t next_ = 0;
    long framesToRun_ = 0;
    bool releasePending_ = false;
    engine::Vec2 releaseAt_;
    std::string error_;
    const ScriptCommand* waitingFor_ = nullptr;  // a wait-for still waiting
    long waitFramesLeft_ = 0;
};

}  // namespace app
