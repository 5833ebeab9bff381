#include "runner/process_time_zone.h"
#include "runner/runner.h"

int main(int argc, char** argv) {
  morvia::runner::readTimeZoneOnce();
  return morvia::runner::runProgram(argc, argv);
}
