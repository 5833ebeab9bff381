#pragma once
#include "core/router/route_table.h"

#include <QtCore/QHash>
#include <QtWidgets/QWidget>

#include <functional>

namespace morvia {

class Scope;

// Builds the page of a matched route. Each feature registers the factories of its
// pages by page id; a route whose feature is not there yet gets a plain page with the
// route's title, so every location of the table can be shown.
class PageRegistry {
 public:
  using Factory = std::function<QWidget*(Scope& scope, const RouteMatch& match)>;
  // Wraps the page of a route that lives in a frame (a module's shell) in that frame.
  using FrameBuilder = std::function<QWidget*(Scope& scope, const RouteMatch& match, QWidget* page)>;

  void add(const QString& pageId, Factory factory) { factories_.insert(pageId, std::move(factory)); }
  bool has(const QString& pageId) const { return factories_.contains(pageId); }
  void setFrameBuilder(FrameBuilder builder) { frameBuilder_ = std::move(builder); }

  // Never throws: a page that fails to build is replaced by the error panel.
  QWidget* build(Scope& scope, const RouteMatch& match) const;

  static QWidget* placeholderPage(const RouteMatch& match);

 private:
  QHash<QString, Factory> factories_;
  FrameBuilder frameBuilder_;
};

}  // namespace morvia
