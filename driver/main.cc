// The entry point of korvath.
#include "driver/run.h"

int main(int argc, char** argv) { return RunKorvath(argc, argv); }
