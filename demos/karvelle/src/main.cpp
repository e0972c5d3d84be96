// karvelle: the first show.
#include "karvelle.h"

int main(int argc, char** argv) { return KarvelleMain(argc, argv); }
