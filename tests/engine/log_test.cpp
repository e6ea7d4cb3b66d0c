// The log: a sink takes the lines that are written, with their level and
// tag; debug lines only once they are on, nothing while quiet (but counted).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"

using namespace engine;

namespace {

TEST(Log, ASinkTakesTheLinesThatAreWrittenAndStandardErrorGetsThemBack) {
    struct Line {
        LogLevel level;
        std::string tag, message;
    };
    std::vector<Line> lines;
    setLogSink([&](LogLevel level, const char* tag, const std::string& message) {
        lines.push_back({level, tag, message});
    });
    const unsigned counted = logWarningCount();
    logDebug("t", "hidden");  // debug lines are off until turned on
    setDebugLog(true);
    logDebug("t", "shown");
    setDebugLog(false);
    logWarning("settings", "a warning");
    logError(nullptr, "an error");
    setLogQuiet(true);
    logWarning("t", "quiet");
    setLogQuiet(false);
    setLogSink(nullptr);

    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].level, LogLevel::DEBUG);
    EXPECT_EQ(lines[0].message, "shown");
    EXPECT_EQ(lines[1].level, LogLevel::WARNING);
    EXPECT_EQ(lines[1].tag, "settings");
    EXPECT_EQ(lines[2].level, LogLevel::ERROR);
    EXPECT_EQ(lines[2].tag, "engine");
    EXPECT_EQ(logWarningCount(), counted + 3);  // the quiet one too

    testing::internal::CaptureStderr();
    logWarning("t", "back on standard error");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[warning] t: back on standard error\n");
    EXPECT_EQ(lines.size(), 3u);
}

}  // namespace
