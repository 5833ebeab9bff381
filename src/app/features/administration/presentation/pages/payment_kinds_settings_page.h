#pragma once
// The payment kinds tab: the server's catalogue of kinds as a checklist of what the
// organisation accepts, saved in the order ticked. An empty choice is confirmed first:
// the counter keeps offering its previous kinds until a non-empty list arrives.
#include "core/providers/scope.h"
#include "features/administration/presentation/widgets/admin_form_parts.h"

#include <QtWidgets/QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace morvia {

class PagedRowList;

class AppRouter;
class Clock;
class OrgPaymentKindsNotifier;
class SettingsErrorView;
class SettingsSaveButton;

class PaymentKindsSettingsPage : public QWidget {
  Q_OBJECT
 public:
  PaymentKindsSettingsPage(Scope& scope, AppRouter& router, QWidget* parent = nullptr);
  ~PaymentKindsSettingsPage() override;

  OrgPaymentKindsNotifier* notifier() const { return notifier_.get(); }
  // The checkbox of a kind's code, or null.
  QCheckBox* checkBox(const QString& code) const;
  SettingsSaveButton* saveButton() const { return save_; }
  SettingsErrorView* errorView() const { return error_; }
  QLabel* emptyLabel() const { return empty_; }
  // Ticks changed since the kinds were read or saved.
  bool hasUnsavedTicks() const;

 private:
  void render();
  void reload();
  void save();
  void rebuildChecklist();

  std::shared_ptr<OrgPaymentKindsNotifier> notifier_;
  std::shared_ptr<Clock> clock_;
  AdminPageStack faces_;  // loading, error and the content faces
  SettingsErrorView* error_ = nullptr;
  QWidget* content_ = nullptr;
  // A row per kind, a page of them at a time.
  PagedRowList* checklist_ = nullptr;
  QLabel* empty_ = nullptr;
  SettingsSaveButton* save_ = nullptr;
  QStringList builtCodes_;
  bool built_ = false;
  // The codes as read or last saved, sorted: ticks that differ are unsaved.
  std::optional<QStringList> stored_;
  bool shownLoaded_ = false;
  bool shownSaved_ = false;
};

}  // namespace morvia
