/*
 * Tests the log writer through real files in the working folder and a clock under the test's
 * control. The fixture installs TestClock, which returns g_now, so a test sets the date in the
 * file name and the time in each line by changing that variable. Entries are then written and the
 * file's exact bytes compared. The dated files are removed before and after each test, because the
 * log appends to what it finds.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "utility/base/Log.h"
#include "utility/base/System.h"

namespace {

LogTime g_now{2017, 6, 16, 23, 59, 58};
LogTime TestClock() {
    return g_now;
}

std::string ReadAll(const std::string& path) {
    std::string s;
    // Binary mode keeps the CR LF pairs as written. A missing file reads as empty text.
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

class LogTest : public testing::Test {
protected:
    void SetUp() override {
        // An earlier test may have moved the clock past midnight.
        g_now = LogTime{2017, 6, 16, 23, 59, 58};
        SetLogFolder("");
        SetLogClock(&TestClock);
        InitLog("LogTest", LOG_LINE_END | LOG_TO_FILE);
        std::remove("LogTest20170616.log");
        std::remove("LogTest20170617.log");
    }
    void TearDown() override {
        std::remove("LogTest20170616.log");
        std::remove("LogTest20170617.log");
    }
};

TEST_F(LogTest, LineFormatAndDailyFile) {
    EXPECT_EQ(GetLogFilePath(g_now), "LogTest20170616.log");
    WriteLog("packet length error! len = %ld", -5L);
    // This call takes its text literally, so the percent signs must come through unchanged.
    WriteLogText("100% %s %n literal");
    // Three seconds later, but on the next day: the entry must open a new file.
    g_now = LogTime{2017, 6, 17, 0, 0, 1};
    WriteLog("next day");
    EXPECT_EQ(ReadAll("LogTest20170616.log"),
              "2017/06/16  23:59:58  packet length error! len = -5\r\n"
              "2017/06/16  23:59:58  100% %s %n literal\r\n");
    EXPECT_EQ(ReadAll("LogTest20170617.log"), "2017/06/17  00:00:01  next day\r\n");
}

TEST_F(LogTest, LongEntryIsCutAndFlagsChooseLineEnd) {
    // Without LOG_LINE_END entries follow each other directly. The null name keeps "LogTest" in
    // the file name.
    InitLog(nullptr, LOG_TO_FILE);
    const std::string entry(5000, 'x');
    WriteLog("%s", entry.c_str());
    WriteLogText(entry.c_str());
    // The limit of 3999 bytes applies to the entry alone; the 22-character time stamp comes on
    // top.
    const std::string expected = "2017/06/16  23:59:58  " + std::string(3999, 'x');
    EXPECT_EQ(ReadAll("LogTest20170616.log"), expected + expected);
    // A cut never splits a two-byte character.
    std::remove("LogTest20170616.log");
    // Byte 3999 would be the first half of a pair, so the cut moves back to 3998.
    std::string gbk(3998, 'a');
    gbk += "\xb0\xa1\xb0\xa1";
    WriteLogText(gbk.c_str());
    WriteLog("%s", gbk.c_str());
    const std::string cut = "2017/06/16  23:59:58  " + std::string(3998, 'a');
    EXPECT_EQ(ReadAll("LogTest20170616.log"), cut + cut);
    InitLog(nullptr, LOG_LINE_END);
    WriteLog("not written");
    EXPECT_EQ(ReadAll("LogTest20170616.log"), cut + cut);
}

TEST_F(LogTest, TwoWritersShareTheFileWithoutTearing) {
    const int kLines = 300;
    std::thread a([] {
        for (int i = 0; i < kLines; ++i) WriteLog("writer-a line %d", i);
    });
    std::thread b([] {
        for (int i = 0; i < kLines; ++i) {
            // WriteLogLine adds neither time stamp nor line end, so the line brings its own.
            const std::string line = "engine-b line " + std::to_string(i) + "\r\n";
            WriteLogLine(line.data(), line.size());
        }
    });
    a.join();
    b.join();
    const std::string all = ReadAll("LogTest20170616.log");
    int countA = 0, countB = 0;
    std::size_t pos = 0;
    while (pos < all.size()) {
        const std::size_t end = all.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos);
        const std::string line = all.substr(pos, end - pos);
        if (line.rfind("2017/06/16  23:59:58  writer-a line ", 0) == 0) ++countA;
        else if (line.rfind("engine-b line ", 0) == 0) ++countB;
        else FAIL() << "torn line: " << line;
        pos = end + 2;
    }
    // The totals show that no line was lost; the loop above checks only those present.
    EXPECT_EQ(countA, kLines);
    EXPECT_EQ(countB, kLines);
}

}  // namespace
