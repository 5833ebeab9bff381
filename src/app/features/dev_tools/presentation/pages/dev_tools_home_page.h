#pragma once
// The developer tools' home ("/dev"): one card per tool; a click pushes its route over
// the home, so going back returns here.
#include <QtWidgets/QWidget>

namespace morvia {

class AppRouter;

class DevToolsHomePage : public QWidget {
  Q_OBJECT
 public:
  explicit DevToolsHomePage(AppRouter& router, QWidget* parent = nullptr);
};

}  // namespace morvia
