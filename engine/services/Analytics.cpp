/*
 * Stamps a named event with the clock's time, logs it and hands it to the one installed sink, if
 * there is one. One sink appends JSON lines to a file it opens on the first event; another keeps
 * events in memory. The sink pointer is process-wide and not owned, so a sink must stay alive
 * while installed.
 */
#include "engine/services/Analytics.h"

#include <nlohmann/json.hpp>

#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"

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

JsonLinesAnalytics::~JsonLinesAnalytics() {
    if (file_) std::fclose(file_);
}

void JsonLinesAnalytics::Send(const AnalyticsEvent& e) {
    if (!file_ && !failed_) {
        file_ = std::fopen(path_.c_str(), "a");
        if (!file_) {
            failed_ = true;
            Log::Warning("analytics: cannot write {}; events go to the log only", path_);
        }
    }
    if (!file_) return;
    std::string line = ToJsonLine(e) + "\n";
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
}

AnalyticsCapture::AnalyticsCapture() : previous_(Analytics::Sink()) { Analytics::SetSink(this); }
// Captures must end in reverse order of creation, or previous_ may point to a destroyed sink.
AnalyticsCapture::~AnalyticsCapture() { Analytics::SetSink(previous_); }

}  // namespace engine
