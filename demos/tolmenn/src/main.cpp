// tolmenn: the second show.
#include "tolmenn.h"

#include "zelt/demo.h"

#include <new>

// The version string the platform's version command looks for.
[[gnu::used]] static const char Version[] = "$VER: Tolmenn 1.3.1 PPC (13.5.98)";

// Memory that runs out in the platform's own code (which allocates with new) ends the show
// through its clean-up with a line saying so, not with an abort.
int main() {
    try {
        return TolmennMain();
    } catch (const std::bad_alloc&) {
        DemoOutOfMemory();
    }
}
