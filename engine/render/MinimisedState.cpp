/*
 * Turns window events and the iconic flag into one minimised state, posting a notice only when Set
 * sees it change.
 */
#include "engine/render/MinimisedState.h"

#include "engine/runtime/Application.h"
#include "engine/runtime/Log.h"

namespace engine {

void MinimisedState::OnWindowEvent(WindowEvent event, bool iconic, Application& app) {
    Set(event == WindowEvent::Minimised || iconic, app);
}

void MinimisedState::AfterEvents(bool iconic, Application& app) {
    // Only ever switches to minimised; coming back needs a window event with the flag clear.
    if (!minimised_ && iconic) Set(true, app);
}

void MinimisedState::Set(bool minimised, Application& app) {
    if (minimised == minimised_) return;
    minimised_ = minimised;
    if (minimised) Log::Info("minimised: drawing stops");
    else Log::Info("restored: drawing again");
    app.PostNotice(minimised ? Notice::ToBackground : Notice::ToForeground);
}

}  // namespace engine
