#pragma once
// Named analytics events with string parameters. On the desktop each event is one JSON
// line in analytics.jsonl in the data folder, and a line in the debug log; tests capture
// them in memory.
#include <cstdio>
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

// Appends to <dataDir>/analytics.jsonl; a file that cannot be written is logged once.
class JsonLinesAnalytics : public AnalyticsSink {
public:
    explicit JsonLinesAnalytics(const std::string& dataDir);
    ~JsonLinesAnalytics() override;
    void Send(const AnalyticsEvent& event) override;
    static std::string ToJsonLine(const AnalyticsEvent& event);

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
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
