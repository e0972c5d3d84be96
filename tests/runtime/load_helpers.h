// Shared by the file-loading tests: scratch files and a load that captures what it prints.
#pragma once

#include "zelt/files.h"

#include <gtest/gtest.h>
#include "files.h"
#include "scratch.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

inline std::string TmpPath(const std::string& leaf) { return zelt_test::Scratch(leaf).string(); }

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(zelt_test::WriteBytes(path, bytes)) << path;
}

inline std::vector<uint8_t> ReadFile(const std::string& path) { return zelt_test::ReadBytes(path); }

// What one XPK_UnPackFile call returned and printed. The buffer is copied out (FileSize bytes)
// and released, so every test also sees whether the load left blocks behind.
struct Load {
    bool ok = false;
    std::vector<uint8_t> data;
    uint32_t fileSize = 0;
    std::string printed;
    bool spareZero = false;
};

inline Load LoadCaptured(const std::string& name) {
    Load load;
    testing::internal::CaptureStdout();
    auto* buffer = static_cast<uint8_t*>(XPK_UnPackFile(name.c_str()));
    load.printed = testing::internal::GetCapturedStdout();
    load.fileSize = FileSize;
    if (buffer) {
        load.ok = true;
        load.data.assign(buffer, buffer + FileSize);
        load.spareZero = true;
        for (uint32_t i = 0; i < 512; ++i) load.spareZero &= buffer[FileSize + i] == 0;
        ZELT_FreeVec(buffer);
    }
    return load;
}

inline int CountLines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}
