// tolmenn: the second show.
#include "tolmenn.h"
#include "zelt/demo.h"

// The version string the platform's version command looks for.
[[gnu::used]] static const char Version[] = "$VER: Tolmenn 1.3.1 PPC (13.5.98)";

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

int main() {
    // Without readable preferences the player is closed again and the run ends.
    if (!DemoStartUp(&Setup)) return 0;
    TolmennShow();
}
