#pragma once
// The tax-authority tab of the settings: the organisation's tax rate and resolution,
// its signing certificate and the CAF ranges of production.
#include "core/providers/scope.h"
#include "platform/future.h"

#include <QtCore/QDate>
#include <QtCore/QFuture>
#include <QtWidgets/QFrame>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace morvia {

class Clock;
class FieldFrame;
class SettingsErrorView;
struct OrgSettingsEntity;
class SettingsNotifier;
class SettingsSaveButton;
class SettingsStateView;
class SiiBusyButton;
class SiiCardBody;
class SiiCertNotifier;
class SiiFoliosSection;
struct SiiFilePicker;

// The date picker of the resolution date: opens on `initial`, offers 1 January 2000 to
// 1 January 2100; none when cancelled or dismissed.
Future<std::optional<QDate>> pickResolutionDate(QWidget* context, const QDate& initial);

// "IMPUESTOS Y RESOLUCIÓN": four fields of the organisation settings, saved through the
// organisation settings notifier. A spinner while the settings load, the settings error
// view with "Reintentar" when that fails.
class SiiTaxesCard : public QFrame {
  Q_OBJECT
 public:
  SiiTaxesCard(Scope& scope, QString orgId, QWidget* parent = nullptr);
  ~SiiTaxesCard() override;

  SettingsNotifier& notifier() const { return *notifier_; }
  QLineEdit* taxRateField() const { return taxRate_; }
  QLineEdit* branchField() const { return branch_; }
  QLineEdit* dateField() const { return date_; }
  QLineEdit* numberField() const { return number_; }
  // The error line under each field, in the order above.
  QList<QLabel*> errorLines() const { return errors_; }
  SettingsSaveButton* saveButton() const { return save_; }
  SettingsErrorView* errorView() const;
  QWidget* loadingView() const;
  QWidget* form() const;
  std::optional<QDate> chosenDate() const { return chosenDate_; }
  void chooseDate();
  void save();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();
  void fillFields(const OrgSettingsEntity& settings);
  bool showFieldError(int index, const std::optional<QString>& message);

  std::shared_ptr<SettingsNotifier> notifier_;
  std::shared_ptr<Clock> clock_;
  QString orgId_;
  std::optional<QDate> chosenDate_;
  int filledRevision_ = -1;  // the notifier's values revision last copied into the fields
  std::unique_ptr<SettingsStateView> stateView_;
  QLineEdit* taxRate_ = nullptr;
  QLineEdit* branch_ = nullptr;
  QLineEdit* date_ = nullptr;
  QLineEdit* number_ = nullptr;
  QList<FieldFrame*> frames_;
  QList<QLabel*> errors_;
  SettingsSaveButton* save_ = nullptr;
};

// Asks before the certificate is deactivated; true for "Desactivar".
Future<bool> confirmDeactivateCertificate(QWidget* context);

// The certificate card, by the certificate notifier's state.
class SiiCertificateCard : public QFrame {
  Q_OBJECT
 public:
  SiiCertificateCard(Scope& scope, QString orgId, QWidget* parent = nullptr);
  ~SiiCertificateCard() override;

  SiiCertNotifier& notifier() const { return *notifier_; }
  QWidget* body() const;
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
  SiiCardBody* body_ = nullptr;
  SiiBusyButton* upload_ = nullptr;
  SiiBusyButton* deactivate_ = nullptr;
};

class ConfigSiiPage : public QWidget {
  Q_OBJECT
 public:
  explicit ConfigSiiPage(Scope& scope, QWidget* parent = nullptr);
  SiiTaxesCard* taxesCard() const { return taxes_; }
  SiiCertificateCard* certificateCard() const { return certificate_; }
  SiiFoliosSection* foliosSection() const { return folios_; }

 private:
  SiiTaxesCard* taxes_ = nullptr;
  SiiCertificateCard* certificate_ = nullptr;
  SiiFoliosSection* folios_ = nullptr;
};

}  // namespace morvia
