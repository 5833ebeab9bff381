#pragma once
// The CAF ranges of one environment, grouped by document type with their use and free
// folios, and the CAF upload for that environment.
#include "core/providers/scope.h"
#include "features/dte/presentation/widgets/sii_upload_dialogs.h"

#include <QtWidgets/QFrame>

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace morvia {

class Clock;
class SiiBusyButton;
class SiiCardBody;
class SiiFolioNotifier;

class SiiFoliosSection : public QFrame {
  Q_OBJECT
 public:
  // Loads the environment's ranges once shown on screen.
  SiiFoliosSection(Scope& scope, QString environment, QWidget* parent = nullptr);
  ~SiiFoliosSection() override;

  SiiFolioNotifier& notifier() const { return *notifier_; }
  SiiBusyButton* uploadButton() const { return upload_; }
  QWidget* body() const;
  const QString& environment() const { return environment_; }
  // Opens the CAF dialog and uploads what it returns.
  void uploadCaf();

 private:
  void render();

  std::shared_ptr<SiiFolioNotifier> notifier_;
  std::shared_ptr<SiiFilePicker> picker_;
  std::shared_ptr<Clock> clock_;
  QString environment_;
  SiiBusyButton* upload_ = nullptr;
  SiiCardBody* body_ = nullptr;
};

}  // namespace morvia
