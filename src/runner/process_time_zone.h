#pragma once
// The process reads its time zone once. Without TZ, every local-time conversion re-reads
// the zone database (about 3 µs against 0.1 µs), which the database layer does for every
// date-time column. A change of the system's zone is then seen at the next start.
// Called first thing by the program, and by every benchmark of its code, so that they
// measure what the program runs.
#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

namespace morvia::runner {

inline void readTimeZoneOnce() {
  if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
}

}  // namespace morvia::runner
