#pragma once
// The supplier form, shown in a dialog over the supplier list: name, RUT, contact,
// e-mail, phone, address and, when editing, the active switch. Validation runs only on
// the save button; it closes itself after a save or a delete.
#include "features/purchases/domain/supplier_entity.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace morvia {

class BusyButton;
class FormTextField;
class SupplierFormNotifier;

class SupplierFormPage : public QWidget {
  Q_OBJECT
 public:
  SupplierFormPage(std::shared_ptr<SupplierFormNotifier> notifier, std::optional<SupplierEntity> supplier,
                   QWidget* parent = nullptr);

  SupplierFormNotifier* notifier() const { return notifier_.get(); }
  QLabel* titleLabel() const { return title_; }
  FormTextField* nameField() const { return name_; }
  FormTextField* taxIdField() const { return taxId_; }
  FormTextField* contactField() const { return contact_; }
  FormTextField* emailField() const { return email_; }
  FormTextField* phoneField() const { return phone_; }
  FormTextField* addressField() const { return address_; }
  QCheckBox* activeSwitch() const { return active_; }
  BusyButton* submitButton() const { return submit_; }
  QPushButton* deleteButton() const { return delete_; }

  void submit();
  void confirmDelete();
  QSize sizeHint() const override { return {620, 780}; }

 Q_SIGNALS:
  void closeRequested();

 private:
  void render();

  std::shared_ptr<SupplierFormNotifier> notifier_;
  std::optional<SupplierEntity> supplier_;
  QLabel* title_ = nullptr;
  QPushButton* delete_ = nullptr;
  FormTextField* name_ = nullptr;
  FormTextField* taxId_ = nullptr;
  FormTextField* contact_ = nullptr;
  FormTextField* email_ = nullptr;
  FormTextField* phone_ = nullptr;
  FormTextField* address_ = nullptr;
  QCheckBox* active_ = nullptr;
  BusyButton* submit_ = nullptr;
  QPointer<QWidget> typingIn_;  // where the keyboard was when saving began
};

}  // namespace morvia
