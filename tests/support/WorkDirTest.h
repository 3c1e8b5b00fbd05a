#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "playback/SimFrame.h"

// A test that runs in a fresh empty working directory, where gl.dat is written and read, with
// the current record back at zero, the stream closed and the data file path back at gl.dat
// afterwards.
class WorkDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("tactilo-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" +
                info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        g_simFrame = {};
    }
    void TearDown() override {
        CloseSimFile();
        SetSimFilePath(kSimFileName);
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    static void WriteSimFile(const std::string& bytes, std::ios::openmode mode = std::ios::trunc) {
        std::ofstream(kSimFileName, std::ios::binary | mode) << bytes;
    }

private:
    std::filesystem::path dir_, old_;
};
