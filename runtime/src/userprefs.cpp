// The user's configuration folder, as the XDG base directory rules place it.
#include "zelt/choices.h"

#include <cstdlib>

// Builds a program's preferences path under an absolute XDG_CONFIG_HOME, or else under .config in
// a non-empty HOME.
int32_t ZELT_UserPrefsPath(const char* program, char* buf, size_t size) {
    if (!program || !buf || size == 0) return 0;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    int n = -1;
    if (config && config[0] == '/')
        n = std::snprintf(buf, size, "%s/zelt/%s.preferences", config, program);
    else if (home && home[0])
        n = std::snprintf(buf, size, "%s/.config/zelt/%s.preferences", home, program);
    // Neither folder set (n is still -1) or a truncated path: the buffer is emptied.
    if (n < 0 || static_cast<size_t>(n) >= size) {
        buf[0] = 0;
        return 0;
    }
    return 1;
}
