// zelt-storyboard-karvelle: the storyboard of the first show.
#include "karvelle.h"
#include "storyboard.h"

int main(int argc, char** argv) { return RunStoryboard("karvelle", KarvelleMain, argc, argv); }
