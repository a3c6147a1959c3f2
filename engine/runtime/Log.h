#pragma once
// The debug log: fixed diagnostic texts for developers, never shown to the player.
// Lines go to every sink; a short history is kept so scripts can ask what was logged.
#include <fmt/format.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view line) = 0;
};

class Log {
public:
    static void Write(LogLevel level, std::string_view line);

    template <typename... Args>
    static void Info(fmt::format_string<Args...> f, Args&&... args) {
        Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Warning(fmt::format_string<Args...> f, Args&&... args) {
        Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Error(fmt::format_string<Args...> f, Args&&... args) {
        Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
    }

    // Sinks are owned by the log; the returned pointer stays valid until removed.
    static LogSink* AddSink(std::unique_ptr<LogSink> sink);
    static void RemoveSink(LogSink* sink);

    // True when any line logged since start (within the kept history) contains text.
    static bool HistoryContains(std::string_view text);
    static void ClearHistory();

    // Enables or disables the stderr sink that exists from the start.
    static void SetStderr(bool enabled);
};

// Appends every line to a file (the --log option). A line the disk refuses is said once on
// stderr (the log cannot say it) and remembered, so the run can end saying its log is short.
class FileLogSink : public LogSink {
public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    bool IsOpen() const { return file_ != nullptr; }
    void Write(LogLevel level, std::string_view line) override;
    // Empty while every line went to the file, else what failed first.
    const std::string& WriteError() const { return writeError_; }

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    std::string writeError_;
};

// Collects lines in memory; tests install one for the duration of a test.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const;
    bool Contains(std::string_view text) const;
    size_t Count(std::string_view text) const;
    void Clear();

private:
    struct Sink;
    Sink* sink_;
};

}  // namespace engine
