#pragma once
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>

namespace morvia::platform {
class PlatformRegistry;
}

namespace morvia::runner {

// The application object. An exception that escapes an event handler would abort the
// process; here it is handed to the handler App installed in the registry instead.
class MorviaApplication : public QApplication {
  Q_OBJECT
 public:
  MorviaApplication(int& argc, char** argv);
  void setRegistry(platform::PlatformRegistry* registry) { registry_ = registry; }
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  QPointer<platform::PlatformRegistry> registry_;
};

}  // namespace morvia::runner
