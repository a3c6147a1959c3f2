#include "engine/storage/ReplaceFile.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

std::string Failed(const char* step, const std::string& path, int error) {
    return fmt::format("cannot write {}: {} failed: {}", path, step, std::strerror(error));
}

// Writes everything, then syncs (when sync is asked for and the file can be synced) and closes.
std::string WriteAll(const std::string& path, std::string_view text, bool sync) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Failed("opening", path, errno);
    std::string error;
    for (size_t done = 0; done < text.size() && error.empty();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0) done += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR) continue;
        else error = Failed("writing", path, n < 0 ? errno : ENOSPC);
    }
    if (error.empty() && sync && ::fsync(fd) != 0) error = Failed("syncing", path, errno);
    if (::close(fd) != 0 && error.empty()) error = Failed("closing", path, errno);
    return error;
}

}  // namespace

std::string ReplaceFile(const std::string& path, std::string_view text, Durability durability) {
    const std::string tmp = path + ".tmp";
    std::string error = WriteAll(tmp, text, durability == Durability::Synced);
    if (error.empty() && std::rename(tmp.c_str(), path.c_str()) != 0) error = Failed("renaming", path, errno);
    if (!error.empty()) ::unlink(tmp.c_str());
    return error;
}

std::string WriteOutput(const std::string& path, std::string_view text) {
    struct stat st {};
    // Only a file can be put in place by a rename; a device or a pipe takes the bytes as they come.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return WriteAll(path, text, false);
    return ReplaceFile(path, text);
}

std::string WriteFile(const std::string& path, std::string_view text) { return WriteAll(path, text, false); }

}  // namespace engine
