#pragma once
// The customer form: type, RUT, name, giro (companies), contact, address, segments,
// social profiles and, when editing, the active switch. Validation runs only on the
// save button. Standalone (in the list's dialog or on its own route) it has a title bar
// with the delete action and closes itself after a save or a delete; embedded (the
// quick creation sheet) it shows only its fields and button and the host handles the
// outcomes.
#include "features/customers/domain/customer_repository.h"

#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace morvia {

class BusyIndicator;
class CityList;
class Clock;
class CustomerFormNotifier;
class FormTextField;
class PillSegmentedControl;
class Scope;

// What a customer form is built from, read from the scope once.
struct CustomerFormDeps {
  std::shared_ptr<CreateCustomer> create;
  std::shared_ptr<UpdateCustomer> update;
  std::shared_ptr<DeleteCustomer> remove;
  std::shared_ptr<CityList> cities;
  std::shared_ptr<Clock> clock;

  static CustomerFormDeps from(Scope& scope);
  // The notifier of a new form: each form starts idle and drops its notifier with it.
  std::shared_ptr<CustomerFormNotifier> newNotifier() const;
};

class CustomerFormPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxColumnWidth = 560;

  CustomerFormPage(const CustomerFormDeps& deps, std::shared_ptr<CustomerFormNotifier> notifier,
                   std::optional<CustomerEntity> customer, bool standalone,
                   std::optional<QString> initialRut = std::nullopt, QWidget* parent = nullptr);

  CustomerFormNotifier* notifier() const { return notifier_.get(); }
  bool isStandalone() const { return standalone_; }
  QString clientType() const { return clientType_; }

  PillSegmentedControl* typeControl() const { return type_; }
  FormTextField* rutField() const { return rut_; }
  FormTextField* nameField() const { return name_; }
  FormTextField* giroField() const { return giro_; }
  FormTextField* phoneField() const { return phone_; }
  FormTextField* emailField() const { return email_; }
  FormTextField* noteField() const { return note_; }
  FormTextField* communeField() const { return commune_; }
  FormTextField* streetField() const { return street_; }
  FormTextField* referenceField() const { return reference_; }
  FormTextField* tagsField() const { return tags_; }
  FormTextField* facebookField() const { return facebook_; }
  FormTextField* twitterField() const { return twitter_; }
  QComboBox* cityPicker() const { return city_; }
  QProgressBar* cityProgress() const { return cityProgress_; }
  QCheckBox* activeSwitch() const { return active_; }
  QPushButton* submitButton() const { return submit_; }
  QToolButton* deleteButton() const { return delete_; }
  QToolButton* closeButton() const { return close_; }
  QLabel* titleLabel() const { return title_; }

  // What the save button does: validates every field and, when all pass, saves.
  void submit();
  // Asks before deleting the edited customer; a yes deletes it.
  void confirmDelete();

 protected:
  void showEvent(QShowEvent* event) override;

 Q_SIGNALS:
  // Standalone only: saved, deleted or closed with its close button.
  void closeRequested();

 private:
  QWidget* buildTitleBar();
  QWidget* buildFields();
  void setClientType(const QString& type);
  void loadCities();
  void render();

  std::shared_ptr<CustomerFormNotifier> notifier_;
  std::shared_ptr<CityList> cities_;
  std::shared_ptr<Clock> clock_;
  std::optional<CustomerEntity> customer_;
  bool standalone_;
  bool focused_ = false;
  QString clientType_;
  QString cityCode_;

  QLabel* title_ = nullptr;
  QToolButton* delete_ = nullptr;
  QToolButton* close_ = nullptr;
  PillSegmentedControl* type_ = nullptr;
  FormTextField* rut_ = nullptr;
  FormTextField* name_ = nullptr;
  FormTextField* giro_ = nullptr;
  FormTextField* phone_ = nullptr;
  FormTextField* email_ = nullptr;
  FormTextField* note_ = nullptr;
  QWidget* cityBox_ = nullptr;
  QComboBox* city_ = nullptr;
  QProgressBar* cityProgress_ = nullptr;
  FormTextField* commune_ = nullptr;
  FormTextField* street_ = nullptr;
  FormTextField* reference_ = nullptr;
  FormTextField* tags_ = nullptr;
  FormTextField* facebook_ = nullptr;
  FormTextField* twitter_ = nullptr;
  QCheckBox* active_ = nullptr;
  QPushButton* submit_ = nullptr;
  BusyIndicator* busy_ = nullptr;
};

}  // namespace morvia
