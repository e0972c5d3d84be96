// Looking at a module without playing it: libopenmpt's own timing of the song's positions.
#include "player.h"

#include <cstdio>
#include <new>
#include <libopenmpt/libopenmpt.h>

// Tells at which second of the song a position is reached, without playing it. Opening a probe
// builds a module with mode 0 and keeps its duration; the probe owns that module until it is
// closed. Each lookup moves the module's own play position.
struct PlatModuleProbe {
    openmpt_module* Module;
    double Length; // seconds, the song played once
};

PlatModuleProbe* PlatMusic_Probe(const void* image, uint32_t length, char* error, size_t size) {
    if (!image || length == 0) {
        if (size) std::snprintf(error, size, "empty module image");
        return nullptr;
    }
    std::string why;
    openmpt_module* mod = CreateModule(image, length, ZELT_DecodeAudioMode(0), 1, &why);
    if (!mod) {
        if (size) std::snprintf(error, size, "%s", why.c_str());
        return nullptr;
    }
    auto* probe = new (std::nothrow) PlatModuleProbe{mod, openmpt_module_get_duration_seconds(mod)};
    // No probe owns the module yet, so it is released here.
    if (!probe) {
        DestroyModule(mod);
        if (size) std::snprintf(error, size, "out of memory");
    }
    return probe;
}

double PlatMusic_ProbeTime(PlatModuleProbe* probe, uint16_t position, uint16_t row) {
    if (!probe) return 0;
    // For an order out of range libopenmpt returns the current position, which the check below
    // would accept.
    if (position >= openmpt_module_get_num_orders(probe->Module)) return probe->Length;
    const double t = openmpt_module_set_position_order_row(probe->Module, position, row);
    // Written so that a NaN also falls back to the full length.
    return t >= 0 && t <= probe->Length ? t : probe->Length;
}

void PlatMusic_ProbeClose(PlatModuleProbe* probe) {
    if (!probe) return;
    DestroyModule(probe->Module);
    delete probe;
}
