// Starting the player: modules it must refuse or survive, the player version, and audio modes
// reaching libopenmpt.
#include "modules.h"
#include "zelt/audio.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// A file that cannot be opened gives an empty vector, just as an empty file does, so a caller that
// checks for an empty result catches both.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::vector<uint8_t> data;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        // The character is kept as an int so that EOF stays distinct from a byte of 0xFF.
        for (int c; (c = std::fgetc(f)) != EOF;) data.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    return data;
}

// Ties lock-step to a scope, so it ends on return however the function is left. At 44100 Hz and 50
// fps a video frame holds 44100 / 50 = 882 stereo samples, the count the renders below ask for;
// change both together. Players are closed before the scope ends.
struct LockStepScope {
    LockStepScope() { PlatAudio_BeginLockStep(44100, 50, 1); }
    ~LockStepScope() { PlatAudio_EndLockStep(); }
};

// Starts the image in lock-step; when it plays, renders up to a minute of it. Returns the start
// result and what the player printed.
int32_t StartAndPlay(const std::vector<uint8_t>& image, std::string* printed) {
    LockStepScope lock;
    PlatMusicPlayer* player = PlatMusic_Open(1);
    // The capture covers the start call alone, so text printed while rendering does not count as
    // the start's message.
    testing::internal::CaptureStdout();
    // An empty image is passed as a null pointer with size 0, since data() of an empty vector need
    // not be null.
    const int32_t result = PlatMusic_Start(player, image.empty() ? nullptr : image.data(),
                                           static_cast<uint32_t>(image.size()), 0, 44100, 1);
    *printed = testing::internal::GetCapturedStdout();
    std::vector<int16_t> frame(882 * 2);
    // A wait for an order that does not exist ends with the song, so 0xFFFF stands for its end.
    // The limit of 50 * 60 = 3000 frames keeps a module that goes on for longer from holding up
    // the test.
    for (int i = 0; i < 50 * 60 && !PlatMusic_PositionReached(player, 0xFFFF, 0); i++) {
        PlatAudio_RenderFrame(frame.data(), 882);
    }
    PlatMusic_Close(player);
    return result;
}

TEST(AudioStart, RefusesWhatIsNotAModuleWithOneLine) {
    const std::vector<uint8_t> module = Image(ShortModule(4, 1));
    const char text[] = "This is a plain text file, not a tracker module of any kind at all.";
    const struct {
        const char* What;
        std::vector<uint8_t> Image;
    } cases[] = {
        {"no image", {}},
        {"header only", {'D', 'B', 'M', '0'}},
        {"a text", std::vector<uint8_t>(text, text + sizeof text)},
        {"a module cut inside its header", std::vector<uint8_t>(module.begin(), module.begin() + 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        std::string printed;
        EXPECT_EQ(StartAndPlay(c.Image, &printed), PLAT_MUSIC_BAD_MODULE);
        // rfind with position 0 matches at the start of the text or not at all, so this is a
        // prefix test. The newline count then holds the message to one line.
        EXPECT_EQ(printed.rfind("Cannot play music module: ", 0), 0u) << printed;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    }
    // The module is a valid one here, so the missing player alone accounts for the result.
    EXPECT_EQ(PlatMusic_Start(nullptr, module.data(), static_cast<uint32_t>(module.size()), 0, 0, 1),
              PLAT_MUSIC_NO_PLAYER);
}

TEST(AudioStart, MalformedModulesAreRefusedOrSurvived) {
    const std::string dir = ZELT_FIXTURES_DIR "/dbm";
    DIR* d = opendir(dir.c_str());
    // A missing directory skips the test, but one that exists without any .dbm name fails it
    // further down.
    if (!d) GTEST_SKIP() << "no fixtures at " << dir;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        if (std::strstr(e->d_name, ".dbm")) names.push_back(e->d_name);
    }
    closedir(d);
    // readdir gives names in no fixed order; sorting makes runs comparable.
    std::sort(names.begin(), names.end());
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> image = ReadFile(dir + "/" + name);
        ASSERT_FALSE(image.empty());
        std::string printed;
        const int32_t result = StartAndPlay(image, &printed);
        // This fixture has to play. The others may go either way, as long as the result and the
        // printed text agree: silence for a start, the refusal message for a bad module.
        if (name == "dbm_smpl_setpan.dbm") {
            EXPECT_EQ(result, PLAT_MUSIC_OK) << printed;
        }
        if (result == PLAT_MUSIC_OK) {
            EXPECT_EQ(printed, "");
        } else {
            EXPECT_EQ(result, PLAT_MUSIC_BAD_MODULE);
            EXPECT_EQ(printed.rfind("Cannot play music module: ", 0), 0u) << printed;
        }
    }
}

TEST(AudioStart, OpensVersionOneOnly) {
    // Version 0 is accepted just as 1 is; 2 gives no player.
    for (uint32_t version : {0u, 1u}) {
        PlatMusicPlayer* player = PlatMusic_Open(version);
        EXPECT_NE(player, nullptr);
        PlatMusic_Close(player);
    }
    EXPECT_EQ(PlatMusic_Open(2), nullptr);
    // Closing and stopping must both accept a null player.
    PlatMusic_Close(nullptr);
    PlatMusic_Stop(nullptr);
}

// The upper 16 bits carry the separation in percent: 0x0032 is 50 and 0x00C8 is 200, while 0xFFC9
// is refused and becomes 100. An unknown output (0x7) falls back to the device and an unknown
// resampler (0xF00) to 0, each without disturbing the other fields.
TEST(AudioModes, IdentifiersDecodeWithUnknownFieldsAtTheirDefault) {
    const struct {
        uint32_t Id;
        ZELT_AudioSettings Want;
        const char* Text;
    } cases[] = {
        {0, {ZELT_AUDIO_OUTPUT_DEVICE, false, 0, 100}, "device, stereo, default resampler, 100% separation"},
        {0x1, {ZELT_AUDIO_OUTPUT_SILENT, false, 0, 100}, "silent"},
        {0x7, {ZELT_AUDIO_OUTPUT_DEVICE, false, 0, 100}, "device, stereo, default resampler, 100% separation"},
        {0x00320510, {ZELT_AUDIO_OUTPUT_DEVICE, true, ZELT_AUDIO_RESAMPLER_AMIGA, 50},
         "device, mono, Amiga resampler, 50% separation"},
        {0x00C80400, {ZELT_AUDIO_OUTPUT_DEVICE, false, ZELT_AUDIO_RESAMPLER_SINC, 200},
         "device, stereo, sinc resampler, 200% separation"},
        {0xFFC90F00, {ZELT_AUDIO_OUTPUT_DEVICE, false, 0, 100}, "device, stereo, default resampler, 100% separation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.Id);
        const ZELT_AudioSettings s = ZELT_DecodeAudioMode(c.Id);
        EXPECT_EQ(s.Output, c.Want.Output);
        EXPECT_EQ(s.Mono, c.Want.Mono);
        EXPECT_EQ(s.Resampler, c.Want.Resampler);
        EXPECT_EQ(s.SeparationPercent, c.Want.SeparationPercent);
        char text[80];
        EXPECT_STREQ(ZELT_DescribeAudioMode(c.Id, text, sizeof text), c.Text);
    }
    char small[8];
    // A text too long for its buffer is cut and still terminated: 8 bytes hold 7 characters and
    // the zero.
    EXPECT_EQ(std::strlen(ZELT_DescribeAudioMode(0, small, sizeof small)), 7u);
    // Rate 0 selects 44100; other requests are held within 8000 to 192000.
    EXPECT_EQ(ZELT_AudioRequestRate(0), 44100u);
    EXPECT_EQ(ZELT_AudioRequestRate(1), 8000u);
    EXPECT_EQ(ZELT_AudioRequestRate(22050), 22050u);
    EXPECT_EQ(ZELT_AudioRequestRate(1000000), 192000u);
}

// The first half second (25 video frames) of a module in lock-step at 44100 Hz, 50 fps.
std::vector<int16_t> RenderStart(const std::vector<uint8_t>& image, uint32_t mode) {
    constexpr int frames = 25;
    LockStepScope lock;
    PlatMusicPlayer* player = PlatMusic_Open(1);
    // EXPECT is used because gtest's ASSERT macros return without a value, which does not compile
    // in a function that returns one.
    EXPECT_EQ(PlatMusic_Start(player, image.data(), static_cast<uint32_t>(image.size()), mode, 0, 1),
              PLAT_MUSIC_OK);
    std::vector<int16_t> sound(882 * 2 * frames);
    // Each frame fills its own 882 * 2 = 1764 values, so the frames lie end to end in the buffer.
    for (int i = 0; i < frames; i++) PlatAudio_RenderFrame(sound.data() + 882 * 2 * i, 882);
    // Whatever the mode, the music has moved on by the frames' time (rows of 0.12 s: row 4).
    PlatMusicState state;
    PlatMusic_GetState(player, &state);
    // 25 frames at 50 fps are 0.5 s, and 0.5 / 0.12 is about 4.2, so row 4, counted from 0, is
    // playing.
    EXPECT_EQ(state.Row, 4);
    PlatMusic_Close(player);
    return sound;
}

// A four-channel ProTracker module: one looped 8-bit square wave playing a few notes. The
// Amiga resampler applies to this format.
std::vector<uint8_t> ProTrackerModule() {
    // Title, 31 sample headers of 30 bytes, song length and the byte after it, 128 orders and the
    // tag: 1084 bytes. The zero fill leaves the other 30 samples empty and points every order at
    // pattern 0.
    std::vector<uint8_t> m(20 + 31 * 30 + 2 + 128 + 4, 0);
    std::memcpy(m.data(), "amiga test", 10);
    uint8_t* s = m.data() + 20; // sample 1
    std::memcpy(s, "square", 6);
    // Lengths are big-endian counts of 16-bit words: 32 words are the 64 bytes of wave appended at
    // the end. The loop start stays 0, so the loop spans the whole sample.
    s[22] = 0, s[23] = 32; // length in words
    s[25] = 64;            // volume
    s[28] = 0, s[29] = 32; // loop length in words
    m[20 + 31 * 30] = 1;   // song length
    m[20 + 31 * 30 + 1] = 127;
    std::memcpy(m.data() + 20 + 31 * 30 + 2 + 128, "M.K.", 4);
    std::vector<uint8_t> pattern(64 * 4 * 4, 0);
    const uint16_t periods[] = {428, 381, 339, 320};
    for (int i = 0; i < 4; i++) {
        // A row has four cells of 4 bytes. Note i goes to row 16 * i on channel i: for i = 3 that
        // is cell 195, byte 780.
        uint8_t* cell = pattern.data() + (i * 16 * 4 + i % 4) * 4;
        // The period is split over two bytes: 428 is 0x1AC, giving 0x01 and 0xAC.
        cell[0] = static_cast<uint8_t>(0x00 | (periods[i] >> 8));
        cell[1] = static_cast<uint8_t>(periods[i]);
        cell[2] = 0x10; // sample 1
    }
    m.insert(m.end(), pattern.begin(), pattern.end());
    // Sample data has to follow the pattern. As signed bytes 0x50 is 80 and 0xB0 is -80, a wave
    // centred on zero.
    for (int i = 0; i < 64; i++) m.push_back(i < 32 ? 0x50 : 0xB0);
    return m;
}

// The resampler, separation and mono settings of every named mode reach libopenmpt.
TEST(AudioModes, NamedModesReachTheRenderer) {
    const std::vector<uint8_t> image = Image(BusyModule(1));
    std::map<uint32_t, std::vector<int16_t>> sound;
    size_t named = 0;
    // An entry with a null name ends the table.
    for (const ZELT_AudioMode* mode = ZELT_AudioModes; mode->Name; mode++, named++) {
        SCOPED_TRACE(mode->Name);
        sound[mode->ModeID] = RenderStart(image, mode->ModeID);
        bool mono = true;
        for (size_t i = 0; i < sound[mode->ModeID].size(); i += 2) {
            mono &= sound[mode->ModeID][i] == sound[mode->ModeID][i + 1];
        }
        // Silence has equal channels whatever the mono bit says, so that mode is left out. For the
        // others, a stereo mode must differ between left and right in at least one sample pair.
        if (mode->ModeID != ZELT_AUDIO_OUTPUT_SILENT) {
            EXPECT_EQ(mono, (mode->ModeID & ZELT_AUDIO_MONO) != 0);
        }
        // Names are typed on a command line.
        EXPECT_EQ(std::string(mode->Name).find_first_of(" ,%"), std::string::npos);
    }
    EXPECT_GE(named, 8u);
    const uint32_t resamplers[] = {ZELT_AUDIO_RESAMPLER_NONE, ZELT_AUDIO_RESAMPLER_LINEAR,
                                   ZELT_AUDIO_RESAMPLER_CUBIC, ZELT_AUDIO_RESAMPLER_SINC};
    for (uint32_t a : resamplers) {
        // Indexing a map inserts an empty vector for a missing key, so each resampler's presence
        // is checked before its sound is compared.
        ASSERT_EQ(sound.count(a), 1u);
        for (uint32_t b : resamplers) {
            if (a != b) {
                EXPECT_NE(sound[a], sound[b]) << std::hex << a << " and " << b;
            }
        }
    }
    const uint32_t amiga = ZELT_AUDIO_RESAMPLER_AMIGA;
    EXPECT_NE(sound[amiga], sound[amiga | ZELT_AudioSeparation(50)]);
    // Silent output keeps the music's timing and gives silence.
    EXPECT_EQ(sound[ZELT_AUDIO_OUTPUT_SILENT], std::vector<int16_t>(sound[0].size(), 0));
    // A DBM0 module is no format for libopenmpt's Paula emulation: it plays uninterpolated.
    EXPECT_EQ(sound[amiga], sound[ZELT_AUDIO_RESAMPLER_NONE]);

    // Modules in a format the Paula emulation applies to do sound different.
    const std::vector<uint8_t> mod = ProTrackerModule();
    const std::vector<int16_t> paula = RenderStart(mod, amiga);
    const std::vector<int16_t> none = RenderStart(mod, ZELT_AUDIO_RESAMPLER_NONE);
    EXPECT_NE(paula, none);
    // Differing from the uninterpolated render would also hold for silence; this rules that out.
    EXPECT_NE(paula, std::vector<int16_t>(paula.size(), 0));
}

} // namespace
