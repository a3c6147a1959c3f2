/*
 * Turns the caught signals into one flag that Raised polls; once set it stays set, as no code here
 * clears it.
 */
#include "engine/runtime/QuitSignal.h"

#include <csignal>
#include <initializer_list>

namespace engine::QuitSignal {
namespace {

// A handler can interrupt the program almost anywhere, so it does no more than store to this type.
volatile std::sig_atomic_t gRaised = 0;

extern "C" void OnQuitSignal(int) { gRaised = 1; }

void Catch(std::initializer_list<int> signals) {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    for (int s : signals) sigaction(s, &action, nullptr);
}

}  // namespace

void Install() { Catch({SIGTERM, SIGINT, SIGHUP}); }

void InstallHangUp() { Catch({SIGHUP}); }

bool Raised() { return gRaised != 0; }

}  // namespace engine::QuitSignal
