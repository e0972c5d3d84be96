// The second show: intro, skarn, babe, quake, bump, roller, dragon, credits and the logo, with
// pictures between them, to two modules. Times are E-clock ticks.
#include <cstring>
#include <initializer_list>

#include "tolmenn.h"
#include "zelt/animation.h"
#include "zelt/colour.h"
#include "zelt/demo.h"

namespace {

constexpr uint32_t FADE = ZELT_PKF_FADE;
constexpr int32_t ShineBytes = static_cast<int32_t>(ZELT_LUT_BYTES);
constexpr int32_t PictureBytes = 640 * 480;

LoadedScene* IntroScene = nullptr;
LoadedScene* QuakeScene = nullptr;
LoadedScene* SkarnScene = nullptr;
LoadedScene* BabeScene = nullptr;
LoadedScene* BumpScene = nullptr;
LoadedScene* RolloScene = nullptr;
LoadedScene* DragonScene = nullptr;
LoadedScene* CreditsScene = nullptr;
LoadedScene* ZELTLogoScene = nullptr;

uint8_t* IntroShine = nullptr;
uint8_t* QuakeShine = nullptr;
uint8_t* Bump_ShineLUT = nullptr;
uint8_t* LogoShine = nullptr;

uint8_t* TarskChunky = nullptr;
uint32_t* TarskPalette = nullptr;
uint8_t* NoiseChunky = nullptr;
uint32_t* NoisePalette = nullptr;
uint8_t* EndChunky = nullptr;
uint32_t* EndPalette = nullptr;

// The intro palette, kept to fade out from once its scene is gone.
uint32_t tmpPal[ZELT_PALMSG_TABLEBYTES / 4];

ZELT_Entity* SoldierMObject = nullptr;
ZELT_Entity* DogMObject = nullptr;
ZELT_Entity* DragonMObject = nullptr;

// Morph sequences: morph frame numbers, one per step.
uint32_t SoldierRun[8] = {19, 20, 21, 22, 23, 24, 25, 26};
uint32_t DogRun[12] = {25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36};
uint32_t SoldierStand_Load_Shoot[60] = {
    8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,           // standing
    27, 28, 29, 30, 31, 32, 33, 34, 35,                 // loading
    0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7,     // shooting, five times
    0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7,
};
// The dog ends holding frame 8; only the first 55 entries are stepped through.
uint32_t DogStand_Pain[68] = {
    45, 37, 38, 39, 40, 41, 42, 43, 44, 45, 37, 38, 39,
    9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
    0, 1, 2, 3, 4, 5, 6, 7, 8,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
};
uint32_t DragonFly[14] = {0, 1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1};

// Keys as (time, palette, flags), linked from PKey[0] on.
struct Key {
    uint32_t time;
    ZELT_Palette* palette;
    uint32_t flags;
};
constexpr int32_t TolmennKeys = 7; // the entries this show's key list has
template <size_t N> void SetKeys(const Key (&keys)[N]) {
    static_assert(N <= TolmennKeys && TolmennKeys <= ZELT_DEMO_PKEYS);
    for (size_t i = 0; i < N; i++)
        FillPKeyEntry(&PKey[i], i + 1 < N ? &PKey[i + 1] : nullptr, keys[i].palette, keys[i].time,
                      keys[i].flags);
}

// The player keeps its own copy, so the module image goes at once; its answer is not looked at.
void StartMusic(const char* name) {
    if (NoMusicFlag) return;
    DemoLoadModule(name);
    (void)DemoStartModule(true);
    DemoFreeModule();
}

void StopMusic() {
    if (!NoMusicFlag) DemoStopMusic();
}

} // namespace

uintptr_t RenderQuakeFrameHook(ZELT_Hook* hook, void* scene, void* message) {
    static int32_t switched = 0;
    // From 30 s the soldier stands, loads and shoots and the dog is hit, both from the first
    // entry of their new sequences; the change shows from the next frame, this one is posed.
    if (CurrentTime >= 21281370 && !switched) {
        tmpSeqTime = 21281370;
        DemoSetMorph(SoldierMObject, SoldierStand_Load_Shoot, 55, 75000);
        DemoSetMorph(DogMObject, DogStand_Pain, 55, 75000);
        switched = 1;
    }
    return RenderFrameHook(hook, scene, message);
}

void TolmennLoadFirst() { DemoLoadScene(IntroScene, "Data/IntroScene.zelt", "Data/Ombra.palette"); }

void TolmennShow() {
    // Intro.
    DemoLoadFile(IntroShine, "Data/Ombra.ShinePalette", ShineBytes);
    ZELT_ShineLUT = IntroShine;
    DemoSetPlanes(1, 32000);
    SetKeys({{0, BlackPal, 0}, {1418758, IntroScene->palette, FADE},
             {10640685, IntroScene->palette, 0}});
    DemoShutDownPicture();
    DemoFree(CompatPalette);
    StartMusic("Data/Intro.DBM");
    DemoPlayScene(IntroScene);
    StopMusic();
    DemoFreeShine(IntroShine);
    std::memcpy(tmpPal, IntroScene->palette->RGB32, sizeof tmpPal);
    DemoFreeScene(IntroScene);

    // Skarn, babe and quake load while the intro fades out.
    DemoLoadScene(QuakeScene, "Data/Quake2.zelt", "Data/Quake.palette");
    SoldierMObject = FindEntity(QuakeScene->scene->FirstEntity, "soldier.mdl");
    DogMObject = FindEntity(QuakeScene->scene->FirstEntity, "dog.mdl");
    DemoLoadScene(SkarnScene, "Data/SkarnScene.zelt", "Data/Skarn.palette");
    DemoLoadScene(BabeScene, "Data/BabeScene.zelt", "Data/Skarn.palette");
    DemoLoadFile(QuakeShine, "Data/Quake.ShinePalette", ShineBytes);
    ZELT_ShineLUT = QuakeShine;
    DemoFadeOut(tmpPal, 0, 0, 0, 1418758);
    StartMusic("Data/Main.DBM");

    SetKeys({{0, BlackPal, 0}, {1418758, SkarnScene->palette, FADE},
             {21281370, SkarnScene->palette, 0}});
    DemoPlayScene(SkarnScene);

    SetKeys({{0, WhitePal, 0}, {1418758, SkarnScene->palette, FADE},
             {31922055, SkarnScene->palette, 0}});
    DemoPlayScene(BabeScene);

    // Quake: an instant switch to red at 36 s, then the quake palette fades to red.
    RenderHook.h_Entry = RenderQuakeFrameHook;
    SetKeys({{0, BlackPal, 0}, {1418758, QuakeScene->palette, FADE}, {25537644, RedPal, 0}});
    DemoSetMorph(SoldierMObject, SoldierRun, 8, 100000);
    DemoSetMorph(DogMObject, DogRun, 12, 100000);
    DemoPlayScene(QuakeScene);
    DemoFadeOut(QuakeScene->palette->RGB32, 0xFF000000u, 0, 0, 1418758);
    DemoFreeShine(QuakeShine);
    SoldierMObject = nullptr;
    DogMObject = nullptr;
    DemoFreeScene(QuakeScene);
    DemoFreeScene(BabeScene);
    DemoFreeScene(SkarnScene);

    // Bump. Its shine table stays for the roller, dragon and credits scenes.
    DemoLoadScene(BumpScene, "Data/BumpScene.zelt", "Data/Bump.palette");
    DemoLoadFile(TarskChunky, "Data/Tarsk.chunky", PictureBytes);
    DemoLoadPaletteTable(TarskPalette, "Data/Tarsk.palette");
    DemoLoadFile(Bump_ShineLUT, "Data/Bump.ShinePalette", ShineBytes);
    ZELT_ShineLUT = Bump_ShineLUT;
    RenderHook.h_Entry = RenderFrameHook;
    SetKeys({{0, RedPal, 0}, {1418758, BumpScene->palette, FADE},
             {12768822, BumpScene->palette, 0}, {14187580, BlackPal, FADE}});
    DemoPlayScene(BumpScene);
    DemoShowPicture(TarskChunky, TarskPalette, 640, 480, 0, 0, 0);
    DemoFree(TarskChunky);
    DemoFreeScene(BumpScene);

    // Roller, dragon and credits.
    DemoLoadScene(RolloScene, "Data/Roller.zelt", "Data/Roller.palette");
    DemoLoadScene(DragonScene, "Data/Dragon.zelt", "Data/Dragon.palette");
    DemoLoadScene(CreditsScene, "Data/Credits2.zelt", "Data/Credits.palette");
    DemoLoadFile(NoiseChunky, "Data/Noise.chunky", PictureBytes);
    DemoLoadPaletteTable(NoisePalette, "Data/Noise.palette");
    DemoWaitMusic(20, 45);
    DemoShutDownPicture(); // the bump scene ended on black
    DemoFree(TarskPalette);
    SetKeys({{0, BlackPal, 0}, {1418758, RolloScene->palette, FADE},
             {18443854, RolloScene->palette, 0}, {19862612, BluePal, FADE}});
    DemoPlayScene(RolloScene);

    DragonMObject = FindEntity(DragonScene->scene->FirstEntity, "dragon.mdl");
    DemoSetMorph(DragonMObject, DragonFly, 14, 90000);
    SetKeys({{0, BluePal, 0}, {1418758, DragonScene->palette, FADE},
             {12768822, DragonScene->palette, 0}, {14187580, BlackPal, FADE}});
    DemoPlayScene(DragonScene);

    // From here on the far plane is 1000.
    DemoSetPlanes(1, 1000);
    SetKeys({{0, BlackPal, 0}, {1418758, CreditsScene->palette, FADE},
             {9931306, CreditsScene->palette, 0}, {11350064, BlackPal, FADE}});
    DemoPlayScene(CreditsScene);
    DemoShowPicture(NoiseChunky, NoisePalette, 640, 480, 0, 0, 0);
    DemoFree(NoiseChunky);
    DragonMObject = nullptr;
    DemoFreeScene(RolloScene);
    DemoFreeScene(CreditsScene);
    DemoFreeScene(DragonScene);

    // The logo, and the end picture for its fade-in and fade-out.
    DemoLoadScene(ZELTLogoScene, "Data/ZELTLogo.zelt", "Data/ZELTLogo.palette");
    DemoLoadFile(EndChunky, "Data/End.chunky", PictureBytes);
    DemoLoadPaletteTable(EndPalette, "Data/End.palette");
    DemoLoadFile(LogoShine, "Data/ZELTLogo.ShinePalette", ShineBytes);
    ZELT_ShineLUT = LogoShine;
    DemoFreeShine(Bump_ShineLUT);
    DemoWaitMusic(33, 0);
    DemoShutDownPicture();
    SetKeys({{0, BlackPal, 0}, {1418758, ZELTLogoScene->palette, FADE},
             {7093790, ZELTLogoScene->palette, 0}});
    DemoPlayScene(ZELTLogoScene);
    DemoWaitMusic(34, 46);
    DemoFadeOut(ZELTLogoScene->palette->RGB32, 0, 0, 0, 1418758);
    DemoShowPicture(EndChunky, EndPalette, 640, 480, 0, 0, 0);
    StopMusic();
    DemoShutDownPicture();

    DemoFreeShine(LogoShine);
    DemoFree(EndPalette);
    DemoFree(EndChunky);
    DemoFree(NoisePalette);
    DemoFreeScene(ZELTLogoScene);
    DemoFinish("Alles in ordnung!\n");
}

void TolmennRelease() {
    ZELT_ShineLUT = nullptr;
    SoldierMObject = DogMObject = DragonMObject = nullptr;
    for (LoadedScene** s : {&IntroScene, &QuakeScene, &SkarnScene, &BabeScene, &BumpScene,
                            &RolloScene, &DragonScene, &CreditsScene, &ZELTLogoScene})
        DemoFreeScene(*s);
    for (uint8_t** b : {&IntroShine, &QuakeShine, &Bump_ShineLUT, &LogoShine, &TarskChunky,
                        &NoiseChunky, &EndChunky})
        DemoFree(*b);
    for (uint32_t** t : {&TarskPalette, &NoisePalette, &EndPalette}) DemoFree(*t);
}

namespace {

const DemoSetup Setup = {
    32000,            // perspective table size and far plane (lowered to 1000 later)
    1,                // the player is opened first, whatever the preferences say
    1,                // frame-rate baseline one font height below the render area's top
    RenderFrameHook,  // first scene
    TolmennLoadFirst, // the intro scene loads while the start picture is up
    TolmennRelease,
};

} // namespace

// Kept in the binary whether or not anything reads it.
[[gnu::used]] extern const char TolmennVersion[] = "$VER: Tolmenn 1.3.1 PPC (13.5.98)";

namespace {

const DemoProgram Program = {"tolmenn", TolmennVersion, &Setup, TolmennShow};

} // namespace

int TolmennMain(int argc, char** argv) { return DemoMain(&Program, argc, argv); }
