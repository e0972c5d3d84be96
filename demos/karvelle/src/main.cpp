// karvelle: the first show.
#include "karvelle.h"

// The version string the platform's version command looks for.
[[gnu::used]] static const char Version[] = "$VER: Karvelle 1.2 PPC (13.5.98)";

int main() { return KarvelleMain(); }
