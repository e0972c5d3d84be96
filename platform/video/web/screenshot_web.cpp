// Screenshots in a web page: a page writes no files, so F12 saves nothing (the browser's own
// screenshot serves instead).
#include "zelt/plat_video.h"

bool PlatPresent_SaveScreenshot(const char*, const char** why) {
    if (why) *why = "a web page writes no files";
    return false;
}
