/*
 * Runs the frame loop in place on the caller's thread and answers the browser-only hooks with
 * fixed values or nothing; only the start-up clock asks the kernel.
 */
#include "engine/platform/Host.h"

#include <time.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace engine::host {

int RunFrames(std::function<bool()> frame, std::function<int()> finish) {
    while (frame()) {
    }
    return finish();
}

bool PacesFrames() { return false; }

bool HasThreads() { return true; }

bool AudioWaitsForInput() { return false; }

bool ContentCheckedWhenBuilt() { return false; }

void HoldNextFrame(double) {}

void WorkBetweenFrames(std::function<bool()>) {}

void WatchLifecycle(Application&) {}

void PersistStorage() {}

std::optional<SafeInsets> SafeAreaInsets() { return std::nullopt; }

void ReadyToPlay() {}

void ShowWaiting(bool) {}

void LanguageInUse(const std::string&) {}

StoreJournal SettingsJournal() { return StoreJournal::Wal; }

double MsSinceStart() {
    // The kernel's start time of the process, field 22 of its stat line.
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The process name in field 2 is parenthesised and may itself hold spaces or ')', so fields
    // are counted from the last one.
    size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // The first read gives field 3, so `field` ends holding field 22.
    for (int i = 3; i <= 22 && fields >> field; ++i) {}
    timespec now{};
    // Field 22 counts from boot, suspend included, as this clock does.
    clock_gettime(CLOCK_BOOTTIME, &now);
    // Ticks to seconds: 250 ticks at 100 a second is 2.5, so at 3.0 the result is 500 ms.
    double started = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return (static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9 - started) * 1000.0;
}

}  // namespace engine::host
