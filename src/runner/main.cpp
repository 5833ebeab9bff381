/*
 * Settles the time zone and memory limits before handing control to runProgram.
 */
#include "runner/process_memory.h"
#include "runner/process_time_zone.h"
#include "runner/runner.h"

int main(int argc, char** argv) {
  morvia::runner::readTimeZoneOnce();
  morvia::runner::keepFreedMemoryForReuse();
  return morvia::runner::runProgram(argc, argv);
}
