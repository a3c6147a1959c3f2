#pragma once
// SIGTERM (logging out, a service manager stopping the game), SIGINT and SIGHUP as a request
// to quit that the frame loop sees, so the game saves before it ends. A window leaves SIGTERM
// and SIGINT to SDL, which turns them into the window's own quit event, but SDL leaves SIGHUP
// (the terminal it was started from closing) alone, so a window takes that one here.
namespace engine::QuitSignal {

void Install();
void InstallHangUp();
bool Raised();

}  // namespace engine::QuitSignal
