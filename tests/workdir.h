// A fresh temporary working directory for each test, and small helpers for the score file in it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

#include "app/highscore.h"
#include "battlefield/battlefield.h"
#include "console/headless/headless.h"
#include "system/headless/clock.h"

// Runs each test inside its own empty directory, with the high score, the battlefield and the
// headless console and clock back at their start-up state; the old working directory comes back after.
struct WorkDirTest : ::testing::Test {
    std::string oldDir, dir;

    void SetUp() override
    {
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        oldDir = here;
        char name[] = "/tmp/quendrax-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        ASSERT_EQ(chdir(name), 0);
        highScore = 0;
        resetBattlefield();
        resetHeadless();
        resetHeadlessClock();
    }
    void TearDown() override
    {
        EXPECT_EQ(chdir(oldDir.c_str()), 0);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    static void writeBytes(const std::vector<uint8_t>& bytes, const char* name = "save.dat")
    {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<uint8_t> readBytes(const char* name = "save.dat")
    {
        std::ifstream in(name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static bool exists(const char* name = "save.dat") { return std::filesystem::exists(name); }
    // True when nobody else holds the lock on the file: the load or store has let go of it.
    static bool lockIsFree(const char* name = "save.dat")
    {
        const int fd = open(name, O_RDONLY);
        if (fd < 0) return false;
        const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
        close(fd);
        return free;
    }
};
