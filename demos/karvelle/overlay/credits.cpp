// Which credits bitmap the title scene shows when.
#include "zelt/credits.h"

const int32_t CreditsTable[ZELT_CREDITS_SECONDS] = {
    0, 0, 0, 0, 2, 2, 2, 2, 1, 1, 1, 1, 5, 5, 5, 5, 3, 3, 3, 3,
    4, 4, 4, 4, 6, 6, 6, 6, 7, 7, 7, 7, 8, 8, 8, 8, 9, 9, 9, 9,
};

int32_t CreditsIndex(uint32_t time) {
    uint32_t second = time / 709379;
    if (second >= ZELT_CREDITS_SECONDS) second = ZELT_CREDITS_SECONDS - 1;
    return CreditsTable[second];
}
