#include "runner/runner.h"

#include <QtCore/QtGlobal>

int main(int argc, char** argv) {
  // Without TZ every local-time conversion re-reads the zone database (about 3 µs
  // against 0.1 µs), which the database layer does for every date-time column. A
  // change of the system's zone is then seen at the next start.
  if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
  return morvia::runner::runProgram(argc, argv);
}
