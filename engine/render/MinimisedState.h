#pragma once
// Whether a desktop window counts as minimised, from the window's events and its own flags,
// and the background and foreground notices that go with each change, once each way.
// The window's own flag decides: a window minimised while it is still being mapped can get
// its "shown" after its "minimised", or no event at all. Kept apart from the SDL window so a
// test can play any order of events and flags.
namespace engine {

class Application;

class MinimisedState {
public:
    enum class WindowEvent { Minimised, Restored, Shown };

    // An event of the window; iconic is the window's own flag as it reads now.
    void OnWindowEvent(WindowEvent event, bool iconic, Application& app);
    // After a frame's events: a window that is minimised counts as minimised whatever its
    // last event said.
    void AfterEvents(bool iconic, Application& app);
    bool IsMinimised() const { return minimised_; }

private:
    void Set(bool minimised, Application& app);
    bool minimised_ = false;
};

}  // namespace engine
