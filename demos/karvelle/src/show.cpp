// The first show: intro, title with credits, bump, star, gears, Apache, scream, fish, fly and
// the two end scenes, with pictures between them, to two modules. Times are E-clock ticks.
#include <cstring>
#include <initializer_list>

#include "karvelle.h"
#include "zelt/colour.h"
#include "zelt/credits.h"
#include "zelt/demo.h"
#include "zelt/textoverlay.h"

// Runs one long fixed sequence: KarvelleShow loads each part's data, fills the shared key list
// PKey, plays the scene and frees what is no longer needed. Scenes are drawn through the hook in
// RenderHook and shaded with the table ZELT_ShineLUT points at, so both must be set before a scene
// plays and must not be left on data already freed when the next one does. The loaded data hangs
// on file-level pointers, so that KarvelleRelease can reach it wherever the run ends. KarvelleMain
// hands the show and its set-up to DemoMain, which drives the rest.
uint8_t* CreditsChunky = nullptr;

namespace {

constexpr uint32_t FADE = ZELT_PKF_FADE;

// Each pointer here and below starts null and is filled by a load in KarvelleShow. A new one must
// also go into the lists in KarvelleRelease, or an early end leaves its data behind.
LoadedScene* IntroScene = nullptr;
LoadedScene* TitleScene = nullptr;
LoadedScene* BumpScene = nullptr;
LoadedScene* StarScene = nullptr;
LoadedScene* GearsScene = nullptr;
LoadedScene* ApacheScene = nullptr;
LoadedScene* ScreamScene = nullptr;
LoadedScene* FishScene = nullptr;
LoadedScene* FlyScene = nullptr;
LoadedScene* EndScene_1 = nullptr;
LoadedScene* EndScene_2 = nullptr;

uint8_t* IntroShine = nullptr;
uint8_t* BumpShine = nullptr;
uint8_t* ApacheShine = nullptr;
uint8_t* ScreamShine = nullptr;

// Raw colour tables. A key needs a ZELT_Palette, so the fish and end tables are turned into
// FishBPalette and EndBPalette; the intro one is only faded from and stays raw.
uint32_t* IntroBrightPal = nullptr;
uint32_t* FishBrightPal = nullptr;
uint32_t* EndBrightPal = nullptr;
ZELT_Palette* FishBPalette = nullptr;
ZELT_Palette* EndBPalette = nullptr;

uint8_t* StereoText = nullptr;
uint8_t* EndText = nullptr;
uint8_t* EndTransLUT = nullptr;

uint8_t* OrvidChunky = nullptr;
uint32_t* OrvidPalette = nullptr;
uint8_t* ThaxterChunky = nullptr;
uint32_t* ThaxterPalette = nullptr;
uint8_t* QuilloChunky = nullptr;
uint32_t* QuilloPalette = nullptr;
uint8_t* RuskChunky = nullptr;
uint32_t* RuskPalette = nullptr;

// Morph sequences: morph frame numbers, one per step.
uint32_t MangaWalk[18] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
uint32_t ZombieCruc[6] = {0, 1, 2, 3, 4, 5};
// Reaches frame 8 at the ninth step and then repeats it, so the pose is held while the sequence
// runs on.
uint32_t DemonJump[21] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
uint32_t FishSwimm[18] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
uint32_t SpiderWalk[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

constexpr int32_t ShineBytes = static_cast<int32_t>(ZELT_LUT_BYTES);

// Keys as (time, palette, flags), linked from PKey[0] on.
struct Key {
    // Counted from the start of the scene, which is why each list begins again at 0. One second is
    // 709379 ticks, so 1418758 is 2 s.
    uint32_t time;
    ZELT_Palette* palette;
    // With 0 the palette switches at once at the key's time; with FADE the colours blend from the
    // key before and arrive at that time.
    uint32_t flags;
};
// N comes from the braced list, so a list too long for PKey fails to compile. Each call overwrites
// PKey from the front and ends the chain with a null link: after the six fish keys, the three fly
// keys leave entries 3 to 5 filled but unlinked.
template <size_t N> void SetKeys(const Key (&keys)[N]) {
    static_assert(N <= ZELT_DEMO_PKEYS);
    for (size_t i = 0; i < N; i++)
        FillPKeyEntry(&PKey[i], i + 1 < N ? &PKey[i + 1] : nullptr, keys[i].palette, keys[i].time,
                      keys[i].flags);
}

// A module that does not play is told by name, and the show ends through CleanUp: this show is
// cut to its music, and a failed start of the music ends it as a failed load does.
void StartMusic(const char* name) {
    if (NoMusicFlag) return;
    DemoLoadModule(name);
    if (DemoStartModule(false) != 0) CleanUp();
}

// Makes the same NoMusicFlag test as StartMusic, so it never frees a module that was not loaded.
// The player is stopped before the module it plays from is freed.
void StopMusic() {
    if (NoMusicFlag) return;
    DemoStopMusic();
    DemoFreeModule();
}

// The end scenes draw their transparent objects through the show's own tint table.
void CopyTransLUT(const LoadedScene* loaded) {
    // Overwrites the tables in place, and only for objects that already have one. The scenes keep
    // their own copies, so EndTransLUT can be freed once both end scenes are done.
    for (ZELT_Entity* e = loaded->scene->FirstEntity; e; e = e->Next)
        if (e->Type == ZELT_OBJECT && e->TransLUT)
            std::memcpy(e->TransLUT, EndTransLUT, ZELT_TINT_BYTES);
}

} // namespace

void KarvelleShow() {
    // Intro: the stereo caption comes in at 7 s.
    DemoLoadScene(IntroScene, "Data/IntroScene.zelt", "Data/Ombra.palette");
    DemoLoadFile(IntroShine, "Data/Ombra.ShinePalette", ShineBytes);
    ZELT_ShineLUT = IntroShine;
    DemoLoadPaletteTable(IntroBrightPal, "Data/Ombra.paletteB");
    DemoLoadFile(StereoText, "Data/Stereo_183x36.chunky", 183 * 36);
    SetKeys({{0, BlackPal, 0}, {1418758, IntroScene->palette, FADE},
             {10640685, IntroScene->palette, 0}});
    // RenderIntroFrameHook draws the prepared text as 183 x 36, so this must run before the scene
    // plays and with that same size.
    CalcLinea(StereoText, 183, 36);
    DemoDelay(75);
    DemoShutDownPicture();
    DemoFree(CompatPalette);
    StartMusic("Data/Intro.DBM");
    DemoPlayScene(IntroScene);
    StopMusic();
    DemoFree(StereoText);
    DemoFreeShine(IntroShine);
    DemoFreeScene(IntroScene);

    // Title, bump, star, gears and Apache load together while the intro's bright palette fades.
    DemoLoadScene(TitleScene, "Data/Title.zelt", "Data/Title.palette");
    DemoLoadScene(BumpScene, "Data/Bump.zelt", "Data/Bump.palette");
    DemoLoadScene(StarScene, "Data/Star.zelt", "Data/Star.palette");
    DemoLoadFile(OrvidChunky, "Data/Organizer_640x256.chunky", 640 * 256);
    DemoLoadPaletteTable(OrvidPalette, "Data/Organizer_640x256.palette");
    DemoLoadScene(GearsScene, "Data/Gears.zelt", "Data/Gears.palette");
    DemoLoadScene(ApacheScene, "Data/Apache.zelt", "Data/Apache.palette");
    ApacheShine = ZELT_PrecalcShineLUT(ApacheScene->palette, 45);
    // This call reports failure by returning null instead of ending the show itself, so the test
    // is needed here.
    if (!ApacheShine) CleanUp();
    // The bitmaps lie one after another, one byte per pen: 320 x 63 is 20160 bytes each, and
    // RenderTitleFrameHook steps by that amount to find bitmap number index.
    DemoLoadFile(CreditsChunky, "Data/Credits.chunky",
                 ZELT_CREDITS_COUNT * ZELT_CREDITS_LINES * ZELT_CREDITS_WIDTH);
    DemoLoadFile(BumpShine, "Data/Bump.ShinePalette", ShineBytes);
    ZELT_ShineLUT = BumpShine;
    SetKeys({{0, BlackPal, 0}, {1418758, TitleScene->palette, FADE},
             {23409507, TitleScene->palette, 0}, {24828265, BlackPal, FADE}});
    DemoLoadViewPalette(IntroBrightPal);
    // Fades to black over 2 s. The table was loaded separately from the intro scene, so it is
    // still there after that scene has been freed.
    DemoFadeOut(IntroBrightPal, 0, 0, 0, 1418758);
    DemoFree(IntroBrightPal);
    StartMusic("Data/Melvane22_1.dbm");
    RenderHook.h_Entry = RenderTitleFrameHook;
    DemoPlayScene(TitleScene);
    DemoFree(CreditsChunky);
    // The title hook reads CreditsChunky, which has just been freed, so it must be replaced before
    // the next scene plays.
    RenderHook.h_Entry = RenderFrameHook;

    SetKeys({{0, BlackPal, 0}, {709379, BumpScene->palette, FADE},
             {7093790, BumpScene->palette, 0}});
    DemoPlayScene(BumpScene);

    SetKeys({{0, WhitePal, 0}, {709379, StarScene->palette, FADE},
             {8512548, StarScene->palette, 0}});
    DemoPlayScene(StarScene);
    DemoLoadViewPalette(WhitePal->RGB32); // a white frame between the two scenes

    SetKeys({{0, WhitePal, 0}, {709379, GearsScene->palette, FADE},
             {8512548, GearsScene->palette, 0}});
    DemoPlayScene(GearsScene);

    SetKeys({{0, WhitePal, 0}, {709379, ApacheScene->palette, FADE},
             {18443854, ApacheScene->palette, 0}, {19153233, BlackPal, FADE}});
    // The global moves to the new table before BumpShine, in use since the title scene, is freed.
    ZELT_ShineLUT = ApacheShine;
    DemoFreeShine(BumpShine);
    DemoPlayScene(ApacheScene);

    DemoShowPicture(OrvidChunky, OrvidPalette, 640, 256, 0, 0, 0);
    // Only the pixels go now. OrvidPalette is held until DemoShutDownPicture has taken the picture
    // down, and the next two pictures follow the same order.
    DemoFree(OrvidChunky);
    DemoFreeShine(ApacheShine);
    DemoFreeScene(StarScene);
    DemoFreeScene(TitleScene);
    DemoFreeScene(BumpScene);
    DemoFreeScene(GearsScene);
    DemoFreeScene(ApacheScene);

    // Scream, on the beat. Its shine table stays for the fish, fly and end scenes.
    DemoLoadFile(ThaxterChunky, "Data/Thaxter_320x256.chunky", 320 * 256);
    DemoLoadPaletteTable(ThaxterPalette, "Data/Thaxter_320x256.palette");
    DemoLoadScene(ScreamScene, "Data/Scream.zelt", "Data/Scream.palette");
    DemoLoadFile(ScreamShine, "Data/Scream.ShinePalette", ShineBytes);
    ZELT_ShineLUT = ScreamShine;
    // All loading is done before this wait, so the cut falls on the music and not on the end of
    // the last load.
    DemoWaitMusic(28, 16);
    // Black goes up before the picture is removed, and the scream keys also start on black, so the
    // change does not show.
    DemoLoadViewPalette(BlackPal->RGB32);
    DemoShutDownPicture();
    DemoFree(OrvidPalette);
    ZELT_Entity* first = ScreamScene->scene->FirstEntity;
    DemoSetMorph(FindEntity(first, "manga3.mdl"), MangaWalk, 18, 45000);
    DemoSetMorph(FindEntity(first, "zombie.mdl"), ZombieCruc, 6, 100000);
    DemoSetMorph(FindEntity(first, "zombie.mdl(0)"), ZombieCruc, 6, 100000);
    DemoSetMorph(FindEntity(first, "zombie.mdl(1)"), ZombieCruc, 6, 100000);
    DemoSetMorph(FindEntity(first, "demon.mdl"), DemonJump, 20, 55000);
    SetKeys({{0, BlackPal, 0}, {1418758, ScreamScene->palette, FADE},
             {10640685, ScreamScene->palette, 0}});
    DemoPlayScene(ScreamScene);
    DemoShowPicture(ThaxterChunky, ThaxterPalette, 320, 256, 255, 0, 0);
    DemoFree(ThaxterChunky);
    DemoFreeScene(ScreamScene);

    // Fish, with a bright flash at 14 s.
    DemoLoadScene(FishScene, "Data/fish.zelt", "Data/fish.palette");
    DemoLoadPaletteTable(FishBrightPal, "Data/Fish.paletteB");
    DemoLoadFile(QuilloChunky, "Data/Quillo_640x256.chunky", 640 * 256);
    DemoLoadPaletteTable(QuilloPalette, "Data/Quillo_640x256.palette");
    DemoAllocFlatPalette(FishBPalette, FishBrightPal);
    // Both end scenes and their data load here, behind the picture, so that nothing has to load
    // between the fly scene and the first end scene.
    DemoLoadScene(EndScene_1, "Data/End.zelt", "Data/End.palette");
    DemoLoadScene(EndScene_2, "Data/End1.zelt", "Data/End.palette");
    DemoLoadPaletteTable(EndBrightPal, "Data/End.paletteB");
    DemoLoadFile(EndText, "Data/EndText1.chunky", 201 * 120);
    DemoLoadFile(EndTransLUT, "Data/End.TransLUT", ZELT_TINT_BYTES);
    DemoAllocFlatPalette(EndBPalette, EndBrightPal);
    DemoFree(EndBrightPal);
    CopyTransLUT(EndScene_1);
    CopyTransLUT(EndScene_2);
    DemoFree(EndTransLUT);
    DemoFree(FishBrightPal);
    DemoWaitMusic(41, 16);
    DemoLoadViewPalette(BlackPal->RGB32);
    DemoShutDownPicture();
    DemoFree(ThaxterPalette);
    // The scene fades in by 1 s, jumps to the bright palette at 14 s, is back to normal by 15.5 s,
    // holds until 25.5 s and fades to blue by 27 s.
    SetKeys({{0, BlackPal, 0}, {709379, FishScene->palette, FADE}, {9931306, FishBPalette, 0},
             {10995374, FishScene->palette, FADE}, {18089164, FishScene->palette, 0},
             {19153233, BluePal, FADE}});
    DemoSetMorphAll(FishScene->scene, FishSwimm, 18, 25000);
    DemoPlayScene(FishScene);
    // The blue (0, 0, 255) matches BluePal, on which the fish keys end.
    DemoShowPicture(QuilloChunky, QuilloPalette, 640, 256, 0, 0, 255);
    DemoFree(QuilloChunky);
    DemoFreeScene(FishScene);
    // A key pointed at this palette, so it has to outlive the playing of the scene.
    DemoFreePalette(FishBPalette);

    // Fly.
    DemoLoadScene(FlyScene, "Data/Fly.zelt", "Data/Fly.palette");
    DemoWaitMusic(55, 16);
    DemoLoadViewPalette(BlackPal->RGB32);
    DemoShutDownPicture();
    DemoFree(QuilloPalette);
    RenderHook.h_Entry = RenderFrameHook;
    SetKeys({{0, BlackPal, 0}, {709379, FlyScene->palette, FADE},
             {10640685, FlyScene->palette, 0}});
    DemoSetMorphAll(FlyScene->scene, SpiderWalk, 10, 50000);
    DemoPlayScene(FlyScene);
    DemoFreeScene(FlyScene);

    // The two end scenes, the second with the end text and a white flash.
    CalcLinea(EndText, 201, 120);
    // Both end scenes use this one palette, so EndScene_1 must stay loaded until EndScene_2 has
    // played.
    ZELT_Palette* endPalette = EndScene_1->palette;
    SetKeys({{0, WhitePal, 0}, {1064068, endPalette, FADE}, {2837516, endPalette, 0}});
    DemoPlayScene(EndScene_1);
    RenderHook.h_Entry = RenderEndFrameHook;
    // Starts bright and settles by 1.5 s. The hook turns the screen white at 10 s, and the key at
    // 13 s brings the palette back, so moving that key changes the length of the flash.
    SetKeys({{0, EndBPalette, 0}, {1064068, endPalette, FADE}, {9221927, endPalette, 0}});
    DemoPlaySceneKeepWhite(EndScene_2);

    DemoLoadFile(RuskChunky, "Data/Rusk_320x256.chunky", 320 * 256);
    DemoLoadPaletteTable(RuskPalette, "Data/Rusk_320x256.palette");
    DemoShowPicture(RuskChunky, RuskPalette, 320, 256, 255, 255, 255);
    StopMusic();
    DemoLoadViewPalette(BlackPal->RGB32);
    DemoShutDownPicture();
    DemoFree(RuskPalette);
    DemoFree(RuskChunky);
    DemoFree(EndText);
    DemoFreeShine(ScreamShine);
    DemoFreePalette(EndBPalette);
    DemoFreeScene(EndScene_1);
    DemoFreeScene(EndScene_2);
    DemoFinish("Vsio w pariadkie.\n");
}

// Clears the global first, since it may point at a shine table freed below. The lists hold the
// addresses of the pointers, so the free calls work on the variables themselves and not on copies.
void KarvelleRelease() {
    ZELT_ShineLUT = nullptr;
    for (LoadedScene** s : {&IntroScene, &TitleScene, &BumpScene, &StarScene, &GearsScene,
                            &ApacheScene, &ScreamScene, &FishScene, &FlyScene, &EndScene_1,
                            &EndScene_2})
        DemoFreeScene(*s);
    for (uint8_t** b : {&IntroShine, &BumpShine, &ApacheShine, &ScreamShine, &StereoText,
                        &EndText, &EndTransLUT, &CreditsChunky, &OrvidChunky, &ThaxterChunky,
                        &QuilloChunky, &RuskChunky})
        DemoFree(*b);
    for (uint32_t** t : {&IntroBrightPal, &FishBrightPal, &EndBrightPal, &OrvidPalette,
                         &ThaxterPalette, &QuilloPalette, &RuskPalette})
        DemoFree(*t);
    DemoFreePalette(FishBPalette);
    DemoFreePalette(EndBPalette);
}

namespace {

// Filled by position, so the order must follow the fields of DemoSetup.
const DemoSetup Setup = {
    64000,                // perspective table size and far plane
    0,                    // the player is opened only when the preferences ask for music
    0,                    // frame-rate baseline on the render area's top row
    RenderIntroFrameHook, // first scene
    nullptr,              // nothing loads before the picture is up
    KarvelleRelease,
};

} // namespace

// Kept in the binary whether or not anything reads it.
[[gnu::used]] extern const char KarvelleVersion[] = "$VER: Karvelle 1.2 PPC (13.5.98)";

namespace {

// Has static storage, like Setup, so the addresses handed to DemoMain stay valid through the
// clean-up at the end of the process.
const DemoProgram Program = {"karvelle", KarvelleVersion, &Setup, KarvelleShow};

} // namespace

int KarvelleMain(int argc, char** argv) { return DemoMain(&Program, argc, argv); }
