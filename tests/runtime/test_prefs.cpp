// ".preferences": seven big-endian words from the first 28 bytes of the file.
#include "load_helpers.h"
#include "scratch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Runs in a scratch folder, since the file is always read from the current directory.
class Prefs : public testing::Test {
protected:
    // The old directory is saved before the switch so that TearDown can return to it. The removal
    // uses a relative name and so has to follow the switch; it clears a leftover file that would
    // spoil the missing-file case.
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::path dir = zelt_test::ScratchDir();
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        std::filesystem::remove(".preferences");
    }
    void TearDown() override { std::filesystem::current_path(previous_); }
    std::filesystem::path previous_;
};

// Byte i holds 0xA0 + i, modulo 256, so no value repeats within the sizes used here and a word
// tells both its offset and its byte order: bytes 4 to 7 read big-endian give 0xA4A5A6A7.
std::vector<uint8_t> PrefsBytes(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(0xA0 + i);
    return v;
}

// Seven different nonzero values, so a record that was cleared or partly filled no longer compares
// equal.
const ZELTPrefs kUntouched = {1, 2, 3, 4, 5, 6, 7};

bool Same(const ZELTPrefs& a, const ZELTPrefs& b) {
    return a.DisplayID == b.DisplayID && a.AudioModeID == b.AudioModeID &&
           a.AudioFrequency == b.AudioFrequency && a.NoMusicFlag == b.NoMusicFlag &&
           a.Reserved == b.Reserved && a.DirectCGX == b.DirectCGX && a.FPSFlag == b.FPSFlag;
}

} // namespace

TEST_F(Prefs, WordsAreReadBigEndianFromTheFirst28Bytes) {
    const ZELTPrefs expected = {0xA0A1A2A3, 0xA4A5A6A7, 0xA8A9AAAB, 0xACADAEAF,
                                0xB0B1B2B3, 0xB4B5B6B7, 0xB8B9BABB};
    // 28 bytes is the shortest file accepted; with 100 the last 72 are ignored.
    for (size_t size : {size_t{28}, size_t{100}}) {
        SCOPED_TRACE(size);
        WriteFile(".preferences", PrefsBytes(size));
        ZELTPrefs prefs = kUntouched;
        testing::internal::CaptureStdout();
        EXPECT_EQ(LoadZELTPrefs(&prefs), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_TRUE(Same(prefs, expected));
    }
}

TEST_F(Prefs, MissingOrShortFileIsRejectedAndLeavesTheRecord) {
    ZELTPrefs prefs = kUntouched;
    testing::internal::CaptureStdout();
    // No file has been written yet, so this is the missing-file case and must stay ahead of the
    // loop.
    EXPECT_EQ(LoadZELTPrefs(&prefs), 0);
    // An empty file and one a single byte short. The same record goes through all these calls, so
    // the comparison at the end catches a write by any of them.
    for (size_t size : {size_t{0}, size_t{27}}) {
        WriteFile(".preferences", PrefsBytes(size));
        EXPECT_EQ(LoadZELTPrefs(&prefs), 0) << size;
    }
    EXPECT_EQ(LoadZELTPrefs(nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(Same(prefs, kUntouched));
}

// A named pipe in place of the file is refused at once instead of waited on.
TEST_F(Prefs, PipeInPlaceOfTheFileIsRefusedWithoutWaiting) {
    ASSERT_EQ(mkfifo(".preferences", 0644), 0);
    // The load runs in a child process, where the alarm ends a blocked open by a signal and the
    // expected exit code 0 is not met. Both conditions are folded into the exit code because it is
    // what the parent checks.
    EXPECT_EXIT(
        {
            alarm(10);
            ZELTPrefs prefs = kUntouched;
            std::_Exit(LoadZELTPrefs(&prefs) == 0 && Same(prefs, kUntouched) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    std::filesystem::remove(".preferences");
}
