/*
 * Compares two version texts in stages: the dotted core numbers first, then the presence of a
 * pre-release suffix, then the suffix parts. The first difference decides.
 */
#include "features/updates/domain/release_version.h"

#include <QtCore/QStringList>

namespace morvia {

namespace {
int compareNumbers(qulonglong a, qulonglong b) { return a < b ? -1 : (a > b ? 1 : 0); }

int comparePreRelease(const QStringList& a, const QStringList& b) {
  for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
    bool aNum = false;
    bool bNum = false;
    const qulonglong an = a[i].toULongLong(&aNum);
    const qulonglong bn = b[i].toULongLong(&bNum);
    int c = 0;
    // "beta.2" sorts before "beta.11": the text parts tie, then 2 < 11 gives -1. Against a text
    // part a number is lower, so "1" sorts before "beta".
    if (aNum && bNum) c = compareNumbers(an, bn);
    else if (aNum != bNum) c = aNum ? -1 : 1;
    else c = QString::compare(a[i], b[i]);
    if (c != 0) return c < 0 ? -1 : 1;
  }
  // The shared parts are all equal, so the shorter list comes first: "beta" before "beta.1".
  return compareNumbers(a.size(), b.size());
}
}  // namespace

int compareReleaseVersions(const QString& a, const QString& b) {
  const QString coreA = a.trimmed().section(QLatin1Char('+'), 0, 0);
  const QString coreB = b.trimmed().section(QLatin1Char('+'), 0, 0);
  const QString mainA = coreA.section(QLatin1Char('-'), 0, 0);
  const QString mainB = coreB.section(QLatin1Char('-'), 0, 0);
  const QStringList numsA = mainA.split(QLatin1Char('.'));
  const QStringList numsB = mainB.split(QLatin1Char('.'));
  for (qsizetype i = 0; i < std::max(numsA.size(), numsB.size()); ++i) {
    // A part that does not parse reads as 0, just like a missing one, so "1.4" equals "1.4.0".
    const qulonglong x = i < numsA.size() ? numsA[i].toULongLong() : 0;
    const qulonglong y = i < numsB.size() ? numsB[i].toULongLong() : 0;
    if (int c = compareNumbers(x, y)) return c;
  }
  const bool preA = coreA.contains(QLatin1Char('-'));
  const bool preB = coreB.contains(QLatin1Char('-'));
  if (preA != preB) return preA ? -1 : 1;
  if (!preA) return 0;
  // Takes everything after the first hyphen, so later hyphens stay in the suffix: "1.0.0-rc-1.2"
  // gives "rc-1" and "2".
  return comparePreRelease(coreA.section(QLatin1Char('-'), 1).split(QLatin1Char('.')),
                           coreB.section(QLatin1Char('-'), 1).split(QLatin1Char('.')));
}

}  // namespace morvia
