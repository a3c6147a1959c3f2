#pragma once
// Writing small files whole, every step checked: a full disk is an error, never a short file
// reported as written.
//
// ReplaceFile: the text goes to <path>.tmp, is flushed and synced (unless told it need not
// be), and only a write, sync and close that all succeeded let the rename put it over the old
// file, which a failure leaves as it was. WriteOutput is the same for an output the user names (a screenshot, a dumped save),
// except that a device or a pipe there (/dev/stdout) is written in place. WriteFile writes in
// place without a sync, for a small note whose loss costs nothing (the store's mark).
//
//   if (std::string error = ReplaceFile(path, text); !error.empty()) Log::Warning("{}", error);
#include <string>
#include <string_view>

namespace engine {

// Whether ReplaceFile syncs the new text before the rename. Unsynced, a power cut may lose
// the new text, but never leaves a part of it: for files whose loss costs little (analytics),
// written where a frame must not wait for the disk.
enum class Durability { Synced, Unsynced };

// Empty on success, else what failed (the old file, if any, is untouched).
std::string ReplaceFile(const std::string& path, std::string_view text, Durability durability = Durability::Synced);
// Empty on success, else what failed (an old file there is untouched).
std::string WriteOutput(const std::string& path, std::string_view text);
// Empty on success, else what failed.
std::string WriteFile(const std::string& path, std::string_view text);

}  // namespace engine
