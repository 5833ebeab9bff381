#pragma once
#include <QtCore/QString>

namespace morvia {

// Orders release versions the way the feed writes them ("1.4.2", "1.5.0-beta.1"):
// dot-separated numeric parts compared as numbers (missing parts count as 0), then a
// version with a pre-release suffix before the same version without one, suffixes
// compared part by part (numeric parts as numbers, below text parts). Build metadata
// after "+" is ignored. Negative, zero or positive like a comparison.
int compareReleaseVersions(const QString& a, const QString& b);

}  // namespace morvia
