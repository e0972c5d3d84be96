// karvelle: the first show.
#include "karvelle.h"

#include "zelt/demo.h"

#include <new>

// Memory that runs out in the platform's own code (which allocates with new) ends the show
// through its clean-up with a line saying so, not with an abort.
int main(int argc, char** argv) {
    try {
        return KarvelleMain(argc, argv);
    } catch (const std::bad_alloc&) {
        DemoOutOfMemory();
    }
}
