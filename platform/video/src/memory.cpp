// AvailMem: the memory available to the process, MemAvailable of /proc/meminfo in bytes.
#include <cstdio>

#include "zelt/plat_video.h"

uint64_t AvailMem(uint32_t) {
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return 0;
    char line[256];
    unsigned long long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) break;
    std::fclose(f);
    return uint64_t(kb) * 1024;
}
