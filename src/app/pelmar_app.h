#pragma once
#include "core/providers/scope.h"
#include "core/router/view/page_registry.h"

#include <QtWidgets/QWidget>

namespace morvia {

class RootController;

// The root view: the window title bar above the startup update gate, which wraps the
// router's current page. It owns the root listeners (services, sign-out, rejected
// sessions, boot readiness) for as long as it lives. It takes what it needs from the
// scope while it is built; the scope must outlive it (its pages are built from it).
class PelmarApp : public QWidget {
  Q_OBJECT
 public:
  explicit PelmarApp(Scope& scope, QWidget* parent = nullptr);
  ~PelmarApp() override;

  // What the user is told once when the local database file cannot be opened.
  static QString openFailedMessage(const QString& reason);

 private:
  PageRegistry pages_;  // the page factories of every feature, by page id
  RootController* controller_ = nullptr;
};

}  // namespace morvia
