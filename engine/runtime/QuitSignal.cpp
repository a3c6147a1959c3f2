/*
 * Records a quit signal in a flag that Raised reports and nothing here clears.
 */
#include "engine/runtime/QuitSignal.h"

#include <csignal>
#include <initializer_list>

namespace engine::QuitSignal {
namespace {

// The type the C standard provides for flags written by a signal handler.
volatile std::sig_atomic_t gRaised = 0;

extern "C" void OnQuitSignal(int) { gRaised = 1; }

}  // namespace

void Install() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &action, nullptr);
}

bool Raised() { return gRaised != 0; }

}  // namespace engine::QuitSignal
