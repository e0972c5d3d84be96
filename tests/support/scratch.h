// Scratch folders of the tests. Every test program has a folder of its own (ZELT_TEST_TMP); each
// case of a program writes into a folder of its own inside it, so that ctest can run the cases
// of one program at the same time.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zelt_test {

// The scratch folder of the running case: <program folder>/<suite>.<case>, a '/' of a
// parameterised name written '_'. It is emptied when the case first asks for it, so nothing of
// an earlier run is taken for the case's own output. Outside a case, and in a program whose
// cases share one folder on purpose (ZELT_TEST_SHARED_SCRATCH, for results kept between cases),
// it is the program folder.
inline std::filesystem::path ScratchDir() {
    const std::filesystem::path program(ZELT_TEST_TMP);
#ifdef ZELT_TEST_SHARED_SCRATCH
    return program;
#else
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return program;
    std::string leaf = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : leaf)
        if (c == '/') c = '_';
    const std::filesystem::path dir = program / leaf;
    static const ::testing::TestInfo* emptied = nullptr;
    if (emptied != info) {
        emptied = info;
        std::filesystem::remove_all(dir);
    }
    std::filesystem::create_directories(dir);
    return dir;
#endif
}

// A file or folder `name` in the case's scratch folder.
inline std::filesystem::path Scratch(const std::string& name) {
    return ScratchDir() / name;
}

} // namespace zelt_test
