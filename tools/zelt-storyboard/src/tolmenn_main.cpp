// zelt-storyboard-tolmenn: the storyboard of the second show.
#include "storyboard.h"
#include "tolmenn.h"

int main(int argc, char** argv) { return RunStoryboard("tolmenn", TolmennMain, argc, argv); }
