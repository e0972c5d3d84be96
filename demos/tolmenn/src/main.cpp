// tolmenn: the second show.
#include "tolmenn.h"

// The version string the platform's version command looks for.
[[gnu::used]] static const char Version[] = "$VER: Tolmenn 1.3.1 PPC (13.5.98)";

int main() { return TolmennMain(); }
