#pragma once
// The updater status ("/dev/updates"): what the start-up update gate did in this run,
// this build's update settings, and a manual check of the channel that only reports
// whether an update would be applied.
#include <QtWidgets/QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace morvia {

class AppRouter;
class BusyIndicator;
class Scope;
class VelopackStartupNotifier;
struct ManualUpdateCheck;

class UpdaterStatusPage : public QWidget {
  Q_OBJECT
 public:
  UpdaterStatusPage(Scope& scope, AppRouter& router, QWidget* parent = nullptr);

  void check();
  QLabel* startupLine() const { return startup_; }
  QLabel* checkNote() const { return note_; }
  // Null when this build cannot update (then the reason note stands alone).
  QPushButton* checkButton() const { return button_; }
  QLabel* valueOf(const QString& rowLabel) const;

 private:
  std::shared_ptr<VelopackStartupNotifier> startup_state_;
  std::shared_ptr<ManualUpdateCheck> manual_;
  QLabel* startup_ = nullptr;
  QLabel* note_ = nullptr;
  QPushButton* button_ = nullptr;
  BusyIndicator* spinner_ = nullptr;
};

}  // namespace morvia
