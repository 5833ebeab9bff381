#pragma once
// The preferences tab: the six organisation-wide selling preferences (what the business
// sells, the counter layout, the blind cash count, the open-cash requirement, the
// default notice of commitments, the folios per block). Nothing is stored before
// "Guardar".
#include "core/providers/scope.h"
#include "features/administration/presentation/widgets/admin_form_parts.h"

#include <QtWidgets/QWidget>

#include <memory>

class QComboBox;
class QVBoxLayout;

namespace morvia {

class AdminSwitch;
class AppRouter;
class Clock;
class PosLayoutPicker;
class PreferencesNotifier;
class SettingsErrorView;
class SettingsSaveButton;

class PreferencesPage : public QWidget {
  Q_OBJECT
 public:
  PreferencesPage(Scope& scope, AppRouter& router, QWidget* parent = nullptr);
  ~PreferencesPage() override;

  PreferencesNotifier* notifier() const { return notifier_.get(); }
  QComboBox* sellsBox() const { return sells_; }
  QComboBox* notifyDaysBox() const { return notifyDays_; }
  QComboBox* leaseSizeBox() const { return leaseSize_; }
  PosLayoutPicker* layoutPicker() const { return layout_; }
  AdminSwitch* blindCountSwitch() const { return blind_; }
  AdminSwitch* openShiftSwitch() const { return openShift_; }
  SettingsSaveButton* saveButton() const { return save_; }
  SettingsErrorView* errorView() const { return error_; }

 private:
  void render();
  void save();

  std::shared_ptr<PreferencesNotifier> notifier_;
  std::shared_ptr<Clock> clock_;
  QString orgId_;
  AdminPageStack faces_;  // loading, error and the content faces
  SettingsErrorView* error_ = nullptr;
  QWidget* content_ = nullptr;
  QComboBox* sells_ = nullptr;
  PosLayoutPicker* layout_ = nullptr;
  AdminSwitch* blind_ = nullptr;
  AdminSwitch* openShift_ = nullptr;
  QComboBox* notifyDays_ = nullptr;
  QComboBox* leaseSize_ = nullptr;
  SettingsSaveButton* save_ = nullptr;
};

}  // namespace morvia
