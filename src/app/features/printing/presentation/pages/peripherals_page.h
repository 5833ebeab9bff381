#pragma once
// The settings tab "Periféricos": the devices at the counter of this terminal. What the
// shop scale's labels encode is an organisation setting kept on the server; the
// printer is this machine's own choice.
#include "features/settings/domain/org_selling_settings.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

namespace morvia {

class Clock;
class PillSegmentedControl;
class PrinterSettingsCard;
class Scope;
class SettingsErrorView;
class SettingsNotifier;
class SettingsSaveButton;
class SettingsStateView;

// "BALANZA": the scale encoding, read and saved through the organisation settings. A
// spinner while they load, the settings error view with "Reintentar" when that fails.
class ScaleEncodingCard : public QFrame {
  Q_OBJECT
 public:
  explicit ScaleEncodingCard(Scope& scope, QWidget* parent = nullptr);
  ~ScaleEncodingCard() override;

  SettingsNotifier& notifier() const { return *notifier_; }
  // The choice shown: the one picked on the page, or else the stored one.
  ScaleEncoding shownEncoding() const;
  PillSegmentedControl* encodingChoice() const { return choice_; }
  SettingsSaveButton* saveButton() const { return save_; }
  SettingsErrorView* errorView() const;
  QWidget* loadingView() const;
  QWidget* form() const;
  void save();

 private:
  void render();

  std::shared_ptr<SettingsNotifier> notifier_;
  std::shared_ptr<Clock> clock_;
  QString orgId_;
  std::optional<ScaleEncoding> picked_;  // none while it follows the stored value
  int shownRevision_ = -1;  // the notifier's values revision last shown
  std::unique_ptr<SettingsStateView> stateView_;
  PillSegmentedControl* choice_ = nullptr;
  SettingsSaveButton* save_ = nullptr;
};

class PeripheralsPage : public QWidget {
  Q_OBJECT
 public:
  explicit PeripheralsPage(Scope& scope, QWidget* parent = nullptr);
  ScaleEncodingCard* scaleCard() const { return scale_; }
  PrinterSettingsCard* printerCard() const { return printer_; }

 private:
  ScaleEncodingCard* scale_ = nullptr;
  PrinterSettingsCard* printer_ = nullptr;
};

}  // namespace morvia
