#pragma once
// The developer page of the tax authority's certification environment: which
// environment the terminal issues in, and the certification CAF ranges.
#include "core/providers/scope.h"

#include <QtWidgets/QWidget>

#include <memory>

class QLabel;

namespace morvia {

class AppRouter;
class AppShellPageBar;
class DeviceInfoNotifier;
class FolioOrchestrator;
class PillSegmentedControl;
class SiiFoliosSection;

class SiiCertificationPage : public QWidget {
  Q_OBJECT
 public:
  // The bar's back returns to the page it was opened from (the developer tools).
  SiiCertificationPage(Scope& scope, AppRouter& router, QWidget* parent = nullptr);

  AppShellPageBar* pageBar() const { return bar_; }
  PillSegmentedControl* environmentSelector() const { return selector_; }
  QLabel* certificationNotice() const { return notice_; }
  SiiFoliosSection* foliosSection() const { return folios_; }
  // The terminal's environment, "production" when it has none.
  QString activeEnvironment() const;
  // Stores the environment, then restores the leases of it.
  void switchTo(const QString& environment);

 private:
  void render();

  std::shared_ptr<DeviceInfoNotifier> device_;
  std::shared_ptr<FolioOrchestrator> orchestrator_;
  AppShellPageBar* bar_ = nullptr;
  PillSegmentedControl* selector_ = nullptr;
  QLabel* notice_ = nullptr;
  SiiFoliosSection* folios_ = nullptr;
};

}  // namespace morvia
