/*
 * Runs the analytics event sink against real files in temporary folders and reads back what it
 * left there. The checks cover the exact bytes of a line, the file's size bound over several runs,
 * and a write that the system cuts short. Events that carry rising numbers make a lost, repeated
 * or broken line show up as a gap or a parse failure. Each sink lives in its own block, so it is
 * gone before the file's final contents are checked.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "engine/services/Analytics.h"

using namespace engine;

TEST(Analytics, EventsAreJsonLinesInTheDataFolderAndLogLines) {
    std::string dir = ::testing::TempDir();
    // The folder is shared between runs and the sink appends, so a file left from before would
    // break the whole-file comparison below.
    std::remove((dir + "/analytics.jsonl").c_str());
    Clock::Current().Set(*CivilTime::Parse("2026-12-23T10:00:00"));
    LogCapture log;
    {
        JsonLinesAnalytics sink(dir);
        Analytics::SetSink(&sink);
        Analytics::Send("timer", {{"timer", "1"}});
        // "level_sub" comes before "level" to show that parameters keep the order they were sent
        // in, not an alphabetical one.
        Analytics::Send("progress", {{"level_sub", "2"}, {"level", "3"}});
        // The byte 0xFF never occurs in valid UTF-8; the line must carry U+FFFD (EF BF BD) in its
        // place and still be written.
        Analytics::Send("odd", {{"text", "quote \" and \xff byte"}});
        // Unset before the block ends, because the sink is a local and the pointer would outlive
        // it.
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

namespace {

std::string FreshFolder() {
    std::string pattern = ::testing::TempDir() + "/analytics-XXXXXX";
    // mkdtemp writes the final name over the X's in place, so it needs the string's own writable
    // buffer.
    char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

size_t FileSize(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<size_t>(size);
}

AnalyticsEvent Numbered(int n) { return {"2026-12-23T10:00:00.000", "progress", {{"level_sub", std::to_string(n)}}}; }

// Every line a whole event; the numbers they carry, in file order.
std::vector<int> Numbers(const std::string& path) {
    std::vector<int> numbers;
    for (const std::string& line : Lines(path)) {
        // With exceptions off, a broken line comes back as a discarded value, so the test reports
        // it and goes on to the next.
        const auto j = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << "a line that is not a whole event: " << line;
        if (!j.is_discarded()) numbers.push_back(std::stoi(j["parameters"]["level_sub"].get<std::string>()));
    }
    return numbers;
}

}  // namespace

// However long the game runs, the file keeps its newest events, whole, and stays bounded,
// across runs as within one.
TEST(Analytics, TheFileKeepsItsNewestLinesWithinItsBound) {
    const std::string dir = FreshFolder();
    const std::string path = dir + "/analytics.jsonl";
    // Numbers from 10000 up to 99999 have five digits, so these lines are all equally long; the 1
    // is the newline.
    const size_t lineBytes = JsonLinesAnalytics::ToJsonLine(Numbered(10000)).size() + 1;
    const int perBound = static_cast<int>(JsonLinesAnalytics::kMaxBytes / lineBytes);
    int sent = 0;
    {
        // What an older game that let the file grow left: three times the bound.
        std::ofstream older(path, std::ios::binary);
        for (; sent < 3 * perBound; ++sent) older << JsonLinesAnalytics::ToJsonLine(Numbered(10000 + sent)) << "\n";
    }
    size_t largest = 0;
    for (int run = 0; run < 3; ++run) {
        JsonLinesAnalytics sink(dir);
        for (int i = 0; i < perBound; ++i) {
            sink.Send(Numbered(10000 + sent++));
            // Measured after every event, since the file may shrink again before the run ends.
            largest = std::max(largest, FileSize(path));
            // The first line of a run takes the file an older game left back within the bound.
            if (run == 0 && i == 0) {
                EXPECT_LE(FileSize(path), JsonLinesAnalytics::kMaxBytes);
            }
        }
    }
    EXPECT_LE(largest, JsonLinesAnalytics::kMaxBytes);
    const std::vector<int> kept = Numbers(path);
    ASSERT_FALSE(kept.empty());
    // If perBound were 100, the old file would hold 10000 to 10299, the three runs would add 10300
    // to 10599, and the last line must be 10599.
    EXPECT_EQ(kept.back(), 10000 + sent - 1) << "the line being written is never the one lost";
    for (size_t i = 1; i < kept.size(); ++i) ASSERT_EQ(kept[i], kept[i - 1] + 1) << "the newest lines, none missing";
    EXPECT_GE(kept.size() * lineBytes, JsonLinesAnalytics::kKeptBytes) << "at least the newest part is kept";
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    std::filesystem::remove_all(dir);
}

// A disk that takes only part of a line (a child whose files may not grow past a few bytes
// more): the part is taken back, so the file stays whole lines and says so once in the log.
TEST(Analytics, ALineTheDiskTakesOnlyPartOfIsTakenBack) {
    const std::string dir = FreshFolder();
    const std::string path = dir + "/analytics.jsonl";
    {
        JsonLinesAnalytics sink(dir);
        sink.Send(Numbered(1));
        sink.Send(Numbered(2));
    }
    const size_t before = FileSize(path);
    // The size limit is set in a child because it holds for the whole process, and a lowered hard
    // limit cannot normally be raised again.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process; ignored, it lets the write fail with an error
        // the sink can handle.
        signal(SIGXFSZ, SIG_IGN);
        // Twenty bytes is less than one event's line, so the next write can only fit in part.
        const rlim_t limit = static_cast<rlim_t>(before + 20);
        const rlimit small{limit, limit};
        setrlimit(RLIMIT_FSIZE, &small);
        LogCapture log;
        JsonLinesAnalytics sink(dir);
        sink.Send(Numbered(3));
        sink.Send(Numbered(4));
        // _exit leaves without running the test framework's exit handlers or flushing buffers
        // copied from the parent. Two failed sends must give one log entry.
        _exit(log.Count("analytics: cannot write") == 1 ? 0 : 7);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failure is logged once";
    EXPECT_EQ(Numbers(path), (std::vector<int>{1, 2}));
    {
        JsonLinesAnalytics sink(dir);
        // Without the limit, event 5 must start on a fresh line; any remnant of event 3 would be
        // joined to it and fail to parse.
        sink.Send(Numbered(5));
    }
    EXPECT_EQ(Numbers(path), (std::vector<int>{1, 2, 5}));
    std::filesystem::remove_all(dir);
}
