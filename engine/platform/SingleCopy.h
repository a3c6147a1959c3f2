#pragma once
// One copy of the game per data folder, so no second copy ever writes its stale record over
// the first's progress or withdraws the first's reminders. The first copy to claim the folder
// holds it until it ends, however it ends; a later copy learns that it is second and, when it
// has a window, asks the first to show its window instead. The desktop holds a lock on a file
// in the folder and answers hand-overs on the session bus; a browser page always holds it here.
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Application;
}

namespace engine::host {

class SingleCopy {
public:
    // Claims the data folder for this process. Never fails: Held() says how it went.
    static std::unique_ptr<SingleCopy> Claim(const std::string& dataDir);
    virtual ~SingleCopy() = default;

    // This copy is the one writing to the folder.
    virtual bool Held() const = 0;
    // For a copy that is second: asks the first to bring its window forward. False when the
    // first could not be reached (no session bus, or it runs without a window).
    virtual bool HandOver() = 0;
    // For the copy that holds the folder in a window: a later start's hand-over calls `show`,
    // between frames or while the window sleeps minimised.
    virtual void AnswerHandOvers(Application& app, std::function<void()> show) = 0;
};

}  // namespace engine::host
