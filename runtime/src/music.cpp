// The programs' music calls, on the platform's player.
#include "zelt/music.h"

#include "zelt/audio.h"
#include "zelt/scene.h"


struct ZELT_MusicPlayer {
    PlatMusicPlayer* Plat;
};

ZELT_MusicPlayer* ZELT_OpenMusicPlayer(uint32_t version) {
    if (version > ZELT_MUSIC_VERSION) return nullptr;
    auto* player = static_cast<ZELT_MusicPlayer*>(ZELT_AllocVec(sizeof(ZELT_MusicPlayer), ZELT_MEMF_CLEAR));
    if (!player) return nullptr;
    player->Plat = PlatMusic_Open(PLAT_MUSIC_VERSION);
    if (!player->Plat) {
        ZELT_FreeVec(player);
        return nullptr;
    }
    return player;
}

void ZELT_CloseMusicPlayer(ZELT_MusicPlayer* player) {
    if (!player) return;
    PlatMusic_Close(player->Plat);
    ZELT_FreeVec(player);
}

int32_t ZELT_StartMusic(ZELT_MusicPlayer* player, const void* image, uint32_t length,
                        uint32_t audioModeID, uint32_t audioFrequency, uint32_t playCount) {
    if (!player) return PLAT_MUSIC_NO_PLAYER;
    return PlatMusic_Start(player->Plat, image, length, audioModeID, audioFrequency, playCount);
}

void ZELT_StopMusic(ZELT_MusicPlayer* player) {
    if (player) PlatMusic_Stop(player->Plat);
}

uint16_t ZELT_MusicPositionReached(ZELT_MusicPlayer* player, uint16_t position, uint16_t row) {
    if (!player) return 1;
    return PlatMusic_PositionReached(player->Plat, position, row);
}
