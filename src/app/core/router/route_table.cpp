#include "core/router/route_table.h"

#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

#include <algorithm>

namespace morvia {

namespace {
QStringList segments(const QString& path) {
  return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}
}  // namespace


NormalisedLocation normaliseLocation(const QString& location) {
  // One reading of a location for the matcher and for every guard: a notice's route
  // "dev/db", "//dev", "/./dev", "/%64ev/db" or "/x/../dev" must name the same page, and
  // be refused the same way, as "/dev/db".
  NormalisedLocation out;
  qsizetype end = location.size();
  const qsizetype hash = location.indexOf(QLatin1Char('#'));
  if (hash >= 0) end = hash;
  const qsizetype question = location.left(end).indexOf(QLatin1Char('?'));
  if (question >= 0) {
    out.query = location.mid(question + 1, end - question - 1);
    end = question;
  }
  const QString decoded = QUrl::fromPercentEncoding(location.left(end).toUtf8());
  QStringList kept;
  for (const QString& part : decoded.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (part == QLatin1String(".")) continue;
    if (part == QLatin1String("..")) {
      if (!kept.isEmpty()) kept.removeLast();
      continue;
    }
    kept.append(part);
  }
  out.path = QLatin1Char('/') + kept.join(QLatin1Char('/'));
  return out;
}

std::optional<RouteMatch> matchLocation(const QList<RouteDef>& routes, const QString& location, const QVariant& extra) {
  const NormalisedLocation normal = normaliseLocation(location);
  const QString& path = normal.path;
  const QStringList parts = segments(path);
  const RouteDef* best = nullptr;
  QHash<QString, QString> bestParams;
  QList<bool> bestFixed;  // per segment: whether the pattern names it rather than takes it as a parameter
  for (const RouteDef& route : routes) {
    const QStringList pattern = segments(route.pattern);
    if (pattern.size() != parts.size()) continue;
    QHash<QString, QString> params;
    QList<bool> fixed;
    bool ok = true;
    for (qsizetype i = 0; i < pattern.size() && ok; ++i) {
      const bool parameter = pattern[i].startsWith(QLatin1Char(':'));
      fixed.append(!parameter);
      if (parameter)
        params.insert(pattern[i].mid(1), parts[i]);
      else
        ok = pattern[i] == parts[i];
    }
    if (!ok) continue;
    // Routes come from several features in no set order: the more fixed one wins, so
    // "/catalog/new" never opens as a product whose id is "new".
    if (best && !std::lexicographical_compare(bestFixed.begin(), bestFixed.end(), fixed.begin(), fixed.end()))
      continue;
    best = &route;
    bestParams = params;
    bestFixed = fixed;
  }
  if (!best) return std::nullopt;
  RouteMatch match;
  match.route = best;
  match.location = normal.query.isEmpty() ? path : path + QLatin1Char('?') + normal.query;
  match.matchedLocation = path;
  match.params = bestParams;
  const QUrlQuery query(normal.query);
  for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) match.query.insert(key, value);
  match.extra = extra;
  return match;
}

}  // namespace morvia
