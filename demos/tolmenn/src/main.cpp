// tolmenn: the second show.
#include "tolmenn.h"

int main(int argc, char** argv) { return TolmennMain(argc, argv); }
