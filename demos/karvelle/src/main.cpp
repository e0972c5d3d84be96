// karvelle: the first show.
#include "karvelle.h"
#include "zelt/demo.h"

// The version string the platform's version command looks for.
[[gnu::used]] static const char Version[] = "$VER: Karvelle 1.2 PPC (13.5.98)";

namespace {

const DemoSetup Setup = {
    64000,                // perspective table size and far plane
    0,                    // the player is opened only when the preferences ask for music
    0,                    // frame-rate baseline on the render area's top row
    RenderIntroFrameHook, // first scene
    nullptr,              // nothing loads before the picture is up
    KarvelleRelease,
};

} // namespace

int main() {
    // Without readable preferences nothing has started; the run ends as every other does.
    if (!DemoStartUp(&Setup)) return 0;
    KarvelleShow();
}
