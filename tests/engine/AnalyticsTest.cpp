/*
 * Sends events through a JSON-lines sink and compares the whole file, then checks that an
 * AnalyticsCapture receives an event sent without parameters.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "engine/services/Analytics.h"

using namespace engine;

TEST(Analytics, EventsAreJsonLinesInTheDataFolderAndLogLines) {
    std::string dir = ::testing::TempDir();
    // The comparison covers the entire file, so lines left by an earlier run could make it fail.
    std::remove((dir + "/analytics.jsonl").c_str());
    Clock::Current().Set(*CivilTime::Parse("2026-12-23T10:00:00"));
    LogCapture log;
    {
        JsonLinesAnalytics sink(dir);
        Analytics::SetSink(&sink);
        Analytics::Send("timer", {{"timer", "1"}});
        Analytics::Send("progress", {{"level_sub", "2"}, {"level", "3"}});
        // The byte 0xFF cannot occur in UTF-8; the file is expected to hold U+FFFD (EF BF BD) in
        // its place.
        Analytics::Send("odd", {{"text", "quote \" and \xff byte"}});
        // The sink is a local of this block, so it is detached before it is destroyed.
        Analytics::SetSink(nullptr);
    }
    Clock::Current().UseReal();
    std::ifstream in(dir + "/analytics.jsonl");
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_EQ(all.str(),
              "{\"time\":\"2026-12-23T10:00:00.000\",\"name\":\"timer\",\"parameters\":{\"timer\":\"1\"}}\n"
              "{\"time\":\"2026-12-23T10:00:00.000\",\"name\":\"progress\",\"parameters\":{\"level_sub\":\"2\",\"level\":\"3\"}}\n"
              "{\"time\":\"2026-12-23T10:00:00.000\",\"name\":\"odd\",\"parameters\":{\"text\":\"quote \\\" and \xEF\xBF\xBD byte\"}}\n");
    EXPECT_TRUE(log.Contains("analytics: progress level_sub=2 level=3"));

    AnalyticsCapture capture;
    Analytics::Send("unique_pu");
    ASSERT_EQ(capture.events.size(), 1u);
    EXPECT_EQ(capture.events[0].name, "unique_pu");
}
