#pragma once
// A supplier's own address ("/purchases/suppliers/<id>"): the supplier is looked up in
// the organisation's supplier list, then edited in the usual form. A supplier that is not
// there says so with a way back; a list that could not be read offers "Reintentar".
#include "core/providers/scope.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace morvia {

class SupplierFormPage;
template <class T>
class PickerListNotifier;
struct SupplierEntity;

class SupplierRoutePage : public QWidget {
  Q_OBJECT
 public:
  SupplierRoutePage(Scope& scope, QString supplierId, QWidget* parent = nullptr);

  // The form, once the supplier was found.
  SupplierFormPage* form() const { return form_.data(); }
  // What is shown instead of the form (not found, failed), and its button.
  QLabel* messageLabel() const { return message_; }
  QPushButton* messageButton() const { return button_; }

 Q_SIGNALS:
  void closeRequested();

 private:
  void render();
  void showMessage(const QString& text, const QString& button, bool retry);

  Scope& scope_;
  QString supplierId_;
  std::shared_ptr<PickerListNotifier<SupplierEntity>> suppliers_;
  QVBoxLayout* body_ = nullptr;
  QPointer<SupplierFormPage> form_;
  QLabel* message_ = nullptr;
  QPushButton* button_ = nullptr;
};

}  // namespace morvia
