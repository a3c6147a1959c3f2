#pragma once
// Named analytics events with string parameters. On the desktop each event is one JSON
// line in analytics.jsonl in the data folder, and a line in the debug log; tests capture
// them in memory.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace engine {

using AnalyticsParams = std::vector<std::pair<std::string, std::string>>;

struct AnalyticsEvent {
    std::string time;  // local time, as the clock says
    std::string name;
    AnalyticsParams params;
};

class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void Send(const AnalyticsEvent& event) = 0;
};

class Analytics {
public:
    static void Send(const std::string& name, AnalyticsParams params = {});
    static void SetSink(AnalyticsSink* sink);
    static AnalyticsSink* Sink();
};

// Appends to <dataDir>/analytics.jsonl, whole lines only: a line the disk takes only part of
// is taken back, and a file that cannot be written is logged once. The file stays bounded:
// once a line would take it past kMaxBytes it is rewritten (aside, then renamed) with its
// newest lines up to kKeptBytes, cut at a line boundary, and the new line after them.
class JsonLinesAnalytics : public AnalyticsSink {
public:
    // The newest 700 or so events at least (a line is 75 to 100 bytes), and small enough that
    // the browser's copy of the folder after each save stays cheap.
    static constexpr size_t kMaxBytes = 128 * 1024;
    static constexpr size_t kKeptBytes = 64 * 1024;

    explicit JsonLinesAnalytics(const std::string& dataDir);
    ~JsonLinesAnalytics() override;
    void Send(const AnalyticsEvent& event) override;
    static std::string ToJsonLine(const AnalyticsEvent& event);

private:
    bool Open();
    void Close();
    // Puts the newest part of the file and the line in its place; false when it could not.
    bool KeepNewest(const std::string& line);
    void NoteFailure(const std::string& error);

    std::string path_;
    int fd_ = -1;
    size_t size_ = 0;  // of the file, all whole lines as far as this sink wrote them
    bool failing_ = false;  // logged; cleared by the next line that is written
};

// Keeps every event, for tests; installs itself for its lifetime.
class AnalyticsCapture : public AnalyticsSink {
public:
    AnalyticsCapture();
    ~AnalyticsCapture() override;
    void Send(const AnalyticsEvent& event) override { events.push_back(event); }
    std::vector<AnalyticsEvent> events;

private:
    AnalyticsSink* previous_;
};

}  // namespace engine
