#pragma once
// A connection of our own to a D-Bus message bus (GLib's GDBus), so tests can point the
// game at a private bus and no other part of the process shares its state.
#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace engine::DesktopBus {

enum class Kind { Session, System };

// The bus at `address`, or else the session or system bus; nullptr with `error` set when
// there is none. The caller unrefs it.
GDBusConnection* Open(Kind kind, const std::string& address, std::string& error);
// Whether a name has an owner on the bus now, or can be started by the bus on demand.
bool HasService(GDBusConnection* bus, const char* name);
// The unique name owning `name` now, empty when none.
std::string OwnerOf(GDBusConnection* bus, const char* name);

}  // namespace engine::DesktopBus
