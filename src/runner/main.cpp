#include "runner/runner.h"

int main(int argc, char** argv) { return morvia::runner::runProgram(argc, argv); }
