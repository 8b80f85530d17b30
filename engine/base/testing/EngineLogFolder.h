// A test fixture whose engine log goes to a folder of its own (the log of the day removed first).
#pragma once

#include "engine/base/EngineFiles.h"
#include "engine/base/EngineLog.h"
#include "utility/base/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

// Sends the engine log of each test to a temporary folder named after the process and the test,
// then lets the test read back what was written. SetUp deletes the log of the day, so LogText
// returns just the lines of the running test, or an empty string when nothing was logged. TearDown
// points the process-wide log back to the program folder; an override of either method must call
// the one here.
class EngineLogFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = ::testing::TempDir() + "engine_base_" + std::to_string(
#ifdef _WIN32
                      0
#else
                      getpid()
#endif
                      ) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
#ifdef _WIN32
        std::system(("mkdir \"" + folder_ + "\" 2>nul").c_str());
#else
        std::system(("mkdir -p '" + folder_ + "'").c_str());
#endif
        InitLog("Game", 0);
        SetLogFolder(folder_);
        std::remove((folder_ + LogName()).c_str());
    }
    void TearDown() override { SetLogFolder(GetProgramFolder()); }

    std::string LogText() {
        std::ifstream in(folder_ + LogName(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::string LogName() {
        std::time_t now = std::time(nullptr);
        std::tm* tm = std::localtime(&now);
        return GameLogFileName(tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday);
    }
    std::string folder_;
};
