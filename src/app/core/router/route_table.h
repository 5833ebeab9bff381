#pragma once
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

namespace morvia {

// How a page enters: the toolkit's default transition, or a fade (section pages of
// a module frame: 200 ms in, 300 ms back).
enum class PageKind { Default, Fade };

// The frame a route's page is shown in.
enum class RouteFrame { None, Module, Settings };

struct RouteDef {
  QString pattern;     // "/catalog/:id"
  QString pageId;      // the page factory's key, e.g. "ProductDetailLoader"
  PageKind kind = PageKind::Default;
  RouteFrame frame = RouteFrame::None;
  QString frameTitle;  // module frames: "Productos", "Ventas", ...
  QString moduleKey;   // module frames: the catalogue key of the module whose sections it shows
  QString title;       // the page's name for people ("Nuevo producto"), shown before its page exists
};

// A location resolved against the table: the route, the path parameters and the query.
struct RouteMatch {
  const RouteDef* route = nullptr;
  QString location;         // the normalised path and the query as requested
  QString matchedLocation;  // the normalised path, without query
  QHash<QString, QString> params;
  QHash<QString, QString> query;
  QVariant extra;           // the record a push may carry

  QString pattern() const { return route ? route->pattern : QString(); }
  QString param(const QString& name) const { return params.value(name); }
  QString queryParam(const QString& name) const { return query.value(name); }
  bool operator==(const RouteMatch& o) const {
    return route == o.route && location == o.location && extra == o.extra;
  }
};

// Every location of the application, sorted by pattern: the routes the features declare
// in their maps, gathered by core/permissions/app_map.cpp (which defines this).
const QList<RouteDef>& appRoutes();

// A location reduced to one spelling: the path percent-decoded, with a leading slash,
// without empty, "." or ".." segments and without a trailing slash; the query as given.
struct NormalisedLocation {
  QString path;   // "/dev/db"
  QString query;  // "filter=bajo", without the "?"
};
NormalisedLocation normaliseLocation(const QString& location);

// Resolves a location ("/catalog/stock?filter=bajo"), normalised first, against `routes`;
// nothing when none matches. A fixed segment wins over a parameter, whatever the order.
std::optional<RouteMatch> matchLocation(const QList<RouteDef>& routes, const QString& location,
                                        const QVariant& extra = {});

}  // namespace morvia
