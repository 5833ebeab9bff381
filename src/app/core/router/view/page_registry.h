#pragma once
#include "core/router/route_table.h"

#include <QtCore/QHash>
#include <QtWidgets/QWidget>

#include <functional>

namespace morvia {

class AppRouter;
class Scope;

// What a view builds the pages of matched routes with. Neither function throws: a page
// that fails to build is replaced by the error panel.
struct PageBuilder {
  // The route's page, inside its module's frame when the route has one.
  std::function<QWidget*(const RouteMatch& match)> build;
  // The page alone, for a frame that stays on screen.
  std::function<QWidget*(const RouteMatch& match)> buildPage;
};

// Builds the page of a matched route. Each feature registers the factories of its
// pages by page id; a route whose feature is not there yet gets a plain page with the
// route's title and "Disponible próximamente" under a page bar, so every location of
// the table can be shown and left.
class PageRegistry {
 public:
  using Factory = std::function<QWidget*(Scope& scope, const RouteMatch& match)>;
  // Wraps the page of a route that lives in a frame (a module's shell) in that frame.
  using FrameBuilder = std::function<QWidget*(Scope& scope, const RouteMatch& match, QWidget* page)>;

  void add(const QString& pageId, Factory factory) { factories_.insert(pageId, std::move(factory)); }
  bool has(const QString& pageId) const { return factories_.contains(pageId); }
  void setFrameBuilder(FrameBuilder builder) { frameBuilder_ = std::move(builder); }
  // The router the placeholder pages' bars navigate with (back to "/home", the menu).
  void setRouter(AppRouter* router) { router_ = router; }

  // Never throws: a page that fails to build is replaced by the error panel.
  QWidget* build(Scope& scope, const RouteMatch& match) const;
  // The page alone, without its frame.
  QWidget* buildPage(Scope& scope, const RouteMatch& match) const;
  // This registry's pages, each built from `scope`. Both must outlive the builder.
  PageBuilder builderFor(Scope& scope) const;

  static QWidget* placeholderPage(const RouteMatch& match);
  static QWidget* placeholderPage(const RouteMatch& match, AppRouter* router);
  static constexpr const char* kComingSoon = "Disponible próximamente";

 private:
  QHash<QString, Factory> factories_;
  FrameBuilder frameBuilder_;
  AppRouter* router_ = nullptr;
};

}  // namespace morvia
