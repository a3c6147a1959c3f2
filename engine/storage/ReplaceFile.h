#pragma once
// Writing small files whole, every step checked: a full disk is an error, never a short file
// reported as written.
//
// ReplaceFile: the text goes to <path>.tmp, is flushed and synced, and only a write, sync and
// close that all succeeded let the rename put it over the old file, which a failure leaves as
// it was. WriteFile writes in place (an output the user names, which may be a device).
//
//   if (std::string error = ReplaceFile(path, text); !error.empty()) Log::Warning("{}", error);
#include <string>
#include <string_view>

namespace engine {

// Empty on success, else what failed (the old file, if any, is untouched).
std::string ReplaceFile(const std::string& path, std::string_view text);
// Empty on success, else what failed.
std::string WriteFile(const std::string& path, std::string_view text);

}  // namespace engine
