#pragma once
// The system's suspend, as logind announces it on the system bus (PrepareForSleep), with a
// delay lock held so the game can save before the machine sleeps.
#include <functional>
#include <memory>
#include <string>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainContext GMainContext;
typedef struct _GVariant GVariant;

namespace engine {

class SleepWatch {
public:
    // `onChange(true)` before the system sleeps, `onChange(false)` after it wakes. Nothing
    // (and one line in the log) when the system bus or logind cannot be reached.
    static std::unique_ptr<SleepWatch> Connect(std::function<void(bool goingToSleep)> onChange,
                                               const std::string& address = {});
    ~SleepWatch();
    // Hands over what the bus announced since the last call; never waits.
    void Pump();
    bool HoldsDelayLock() const { return delayFd_ >= 0; }

private:
    SleepWatch() = default;
    void TakeDelayLock();
    void ReleaseDelayLock();
    static void OnSignal(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant*, void*);

    GDBusConnection* bus_ = nullptr;
    GMainContext* context_ = nullptr;
    unsigned subscription_ = 0;
    int delayFd_ = -1;
    std::function<void(bool)> onChange_;
};

}  // namespace engine
