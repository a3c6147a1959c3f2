/*
 * Sends each log line, in order, to stderr, to the added sinks and to a bounded in-memory history.
 * That state sits in one static object shared by the static Log functions. FileLogSink and
 * LogCapture are both fed through the sink list, the capture by adding its own sink and removing
 * it when destroyed.
 */
#include "engine/runtime/Log.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

constexpr size_t kHistoryLines = 20000;

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

struct LogState {
    std::vector<std::unique_ptr<LogSink>> sinks;
    std::deque<std::string> history;
    bool toStderr = true;
};

// Built on first use, so a line logged during static initialisation already finds it.
LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
    LogState& s = State();
    if (s.toStderr) {
        // The precision bounds the read, since a string_view need not end in a null.
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(line.size()), line.data());
    }
    for (auto& sink : s.sinks) sink->Write(level, line);
    s.history.emplace_back(line);
    if (s.history.size() > kHistoryLines) s.history.pop_front();
}

LogSink* Log::AddSink(std::unique_ptr<LogSink> sink) {
    LogSink* raw = sink.get();
    State().sinks.push_back(std::move(sink));
    return raw;
}

void Log::RemoveSink(LogSink* sink) {
    auto& sinks = State().sinks;
    // Erasing the owning pointer destroys the sink, so the caller's pointer dangles afterwards; an
    // unknown pointer removes nothing.
    std::erase_if(sinks, [sink](const std::unique_ptr<LogSink>& s) { return s.get() == sink; });
}

bool Log::HistoryContains(std::string_view text) {
    for (const std::string& line : State().history)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

void Log::ClearHistory() { State().history.clear(); }

void Log::SetStderr(bool enabled) { State().toStderr = enabled; }

// Append mode keeps what the file already held.
FileLogSink::FileLogSink(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "a")) {}

FileLogSink::~FileLogSink() {
    if (file_) std::fclose(file_);
}

void FileLogSink::Write(LogLevel level, std::string_view line) {
    if (!file_) return;
    const bool written = std::fprintf(file_, "[%s] %.*s\n", LevelName(level), static_cast<int>(line.size()), line.data()) >= 0;
    // The flush comes first in the test so that it runs for every line, even after an earlier
    // failure; only the first failure is recorded.
    if ((std::fflush(file_) == 0 && written) || !writeError_.empty()) return;
    writeError_ = fmt::format("cannot write the log file {}: {}", path_, std::strerror(errno));
    std::fprintf(stderr, "%s; later lines may be missing from it\n", writeError_.c_str());
}

struct LogCapture::Sink : LogSink {
    std::vector<std::string> lines;
    void Write(LogLevel, std::string_view line) override { lines.emplace_back(line); }
};

LogCapture::LogCapture() {
    auto sink = std::make_unique<Sink>();
    sink_ = sink.get();
    Log::AddSink(std::move(sink));
}

LogCapture::~LogCapture() { Log::RemoveSink(sink_); }

const std::vector<std::string>& LogCapture::Lines() const { return sink_->lines; }

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

// Counts lines, not occurrences: "a a" searched for "a" adds one.
size_t LogCapture::Count(std::string_view text) const {
    size_t n = 0;
    for (const std::string& line : sink_->lines)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

void LogCapture::Clear() { sink_->lines.clear(); }

}  // namespace engine
