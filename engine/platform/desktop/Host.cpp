#include "engine/platform/Host.h"

namespace engine::host {

int RunFrames(std::function<bool()> frame, std::function<int()> finish) {
    while (frame()) {
    }
    return finish();
}

bool PacesFrames() { return false; }

void WatchLifecycle(Application&) {}

void PersistStorage() {}

}  // namespace engine::host
