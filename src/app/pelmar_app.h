#pragma once
#include "core/providers/scope.h"

#include <QtWidgets/QWidget>

namespace morvia {

class PageRegistry;
class RootController;

// The root view: the window title bar above the startup update gate, which wraps the
// router's current page. It owns the root listeners (services, sign-out, rejected
// sessions, boot readiness) for as long as it lives. It takes what it needs from the
// scope while it is built and shows the pages the features registered in `pages`, each
// module's page inside its module's frame; the scope and the registry must outlive it
// (its pages are built from them).
class PelmarApp : public QWidget {
  Q_OBJECT
 public:
  PelmarApp(Scope& scope, PageRegistry& pages, QWidget* parent = nullptr);
  ~PelmarApp() override;

  // What the user is told once when the local database file cannot be opened.
  static QString openFailedMessage(const QString& reason);

 private:
  RootController* controller_ = nullptr;
};

}  // namespace morvia
