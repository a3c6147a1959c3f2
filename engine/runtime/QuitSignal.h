#pragma once
// SIGTERM (logging out, a service manager stopping the game), SIGINT and SIGHUP as a request
// to quit that the frame loop sees, so the game saves before it ends. A window leaves these
// to SDL, which turns them into the window's own quit event.
namespace engine::QuitSignal {

void Install();
bool Raised();

}  // namespace engine::QuitSignal
