// The main of every benchmark program: the process set up as the program sets itself up
// (its time zone read once, freed memory kept for reuse), then Google Benchmark's usual run.
#include "runner/process_memory.h"
#include "runner/process_time_zone.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
  morvia::runner::readTimeZoneOnce();
  morvia::runner::keepFreedMemoryForReuse();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
