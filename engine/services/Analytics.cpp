#include "engine/services/Analytics.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "engine/storage/ReplaceFile.h"

namespace engine {
namespace {
AnalyticsSink* gSink = nullptr;
}

void Analytics::SetSink(AnalyticsSink* sink) { gSink = sink; }
AnalyticsSink* Analytics::Sink() { return gSink; }

void Analytics::Send(const std::string& name, AnalyticsParams params) {
    AnalyticsEvent e{CivilTime::Format(Clock::Current().Now()), name, std::move(params)};
    std::string text = name;
    for (auto& [k, v] : e.params) text += " " + k + "=" + v;
    Log::Info("analytics: {}", text);
    if (gSink) gSink->Send(e);
}

std::string JsonLinesAnalytics::ToJsonLine(const AnalyticsEvent& e) {
    nlohmann::ordered_json j;
    j["time"] = e.time;
    j["name"] = e.name;
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    // A repeated key keeps its first position but takes the last value, while the log line shows
    // both.
    for (auto& [k, v] : e.params) params[k] = v;
    j["parameters"] = params;
    // Parameters come from game state; invalid UTF-8 is replaced, never a crash.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

JsonLinesAnalytics::JsonLinesAnalytics(const std::string& dataDir) : path_(dataDir + "/analytics.jsonl") {}

JsonLinesAnalytics::~JsonLinesAnalytics() { Close(); }

bool JsonLinesAnalytics::Open() {
    if (fd_ >= 0) return true;
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        NoteFailure(fmt::format("cannot open it: {}", std::strerror(errno)));
        Close();
        return false;
    }
    size_ = static_cast<size_t>(st.st_size);
    return true;
}

void JsonLinesAnalytics::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void JsonLinesAnalytics::NoteFailure(const std::string& error) {
    if (failing_) return;
    failing_ = true;
    Log::Warning("analytics: cannot write {} ({}); events go to the log only until it can", path_, error);
}

bool JsonLinesAnalytics::KeepNewest(const std::string& line) {
    // Only the newest part is read (a file an older game let grow may be large), with one byte
    // before it, to tell whether it starts on a line's start.
    std::ifstream in(path_, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    const std::streamoff start = std::max<std::streamoff>(0, size - static_cast<std::streamoff>(kKeptBytes) - 1);
    in.seekg(start);
    std::string tail{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return false;
    size_t from = 0;
    if (start > 0) {
        const size_t end = tail.find('\n');
        from = end == std::string::npos ? tail.size() : end + 1;
    }
    // Not synced: a frame may be waiting, and a power cut costs at most this rewrite.
    if (std::string error = ReplaceFile(path_, tail.substr(from) + line, Durability::Unsynced); !error.empty()) {
        NoteFailure(error);
        return false;
    }
    Close();
    return Open();
}

void JsonLinesAnalytics::Send(const AnalyticsEvent& e) {
    const std::string line = ToJsonLine(e) + "\n";
    if (!Open()) return;
    // Past the bound the line goes in with the newest part; if that cannot be written, the
    // line is appended all the same and the next one tries again.
    if (size_ + line.size() > kMaxBytes && KeepNewest(line)) {
        failing_ = false;
        return;
    }
    size_t done = 0;
    int error = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        if (n > 0) done += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR) continue;
        else {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
    }
    if (done == line.size()) {
        size_ += done;
        failing_ = false;
        return;
    }
    // A part of a line would join the next one into something no reader can parse.
    if (done > 0 && ::ftruncate(fd_, static_cast<off_t>(size_)) != 0) {
        Close();  // reopened next time, at whatever size the file has
    }
    NoteFailure(std::strerror(error));
}

AnalyticsCapture::AnalyticsCapture() : previous_(Analytics::Sink()) { Analytics::SetSink(this); }
// Captures must end in reverse order of creation, or previous_ may point to a destroyed sink.
AnalyticsCapture::~AnalyticsCapture() { Analytics::SetSink(previous_); }

}  // namespace engine
