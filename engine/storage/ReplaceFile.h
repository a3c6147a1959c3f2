#pragma once
// Replaces a small file whole: the text goes to <path>.tmp, is flushed and synced, and only a
// write, sync and close that all succeeded let the rename put it over the old file. On a full
// disk the old file stays as it was.
//
//   if (std::string error = ReplaceFile(path, text); !error.empty()) Log::Warning("{}", error);
#include <string>
#include <string_view>

namespace engine {

// Empty on success, else what failed (the old file, if any, is untouched).
std::string ReplaceFile(const std::string& path, std::string_view text);

}  // namespace engine
