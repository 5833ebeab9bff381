#pragma once
// The tax-authority tab of the settings: the organisation's signing certificate and the
// CAF ranges of production.
#include "core/providers/scope.h"

#include <QtCore/QFuture>
#include <QtWidgets/QFrame>

#include <memory>

class QLabel;
class QVBoxLayout;

namespace morvia {

class Clock;
class SiiBusyButton;
class SiiCertNotifier;
class SiiFoliosSection;
struct SiiFilePicker;

// Asks before the certificate is deactivated; true for "Desactivar".
QFuture<bool> confirmDeactivateCertificate(QWidget* context);

// The certificate card, by the certificate notifier's state.
class SiiCertificateCard : public QFrame {
  Q_OBJECT
 public:
  SiiCertificateCard(Scope& scope, QString orgId, QWidget* parent = nullptr);
  ~SiiCertificateCard() override;

  SiiCertNotifier& notifier() const { return *notifier_; }
  QWidget* body() const { return body_; }
  SiiBusyButton* uploadButton() const { return upload_; }
  SiiBusyButton* deactivateButton() const { return deactivate_; }
  void upload();
  void deactivate();

 private:
  void render();

  std::shared_ptr<SiiCertNotifier> notifier_;
  std::shared_ptr<SiiFilePicker> picker_;
  std::shared_ptr<Clock> clock_;
  QString orgId_;
  QWidget* body_ = nullptr;
  QVBoxLayout* bodyLayout_ = nullptr;
  SiiBusyButton* upload_ = nullptr;
  SiiBusyButton* deactivate_ = nullptr;
};

class ConfigSiiPage : public QWidget {
  Q_OBJECT
 public:
  explicit ConfigSiiPage(Scope& scope, QWidget* parent = nullptr);
  SiiCertificateCard* certificateCard() const { return certificate_; }
  SiiFoliosSection* foliosSection() const { return folios_; }

 private:
  SiiCertificateCard* certificate_ = nullptr;
  SiiFoliosSection* folios_ = nullptr;
};

}  // namespace morvia
