#pragma once
// A factura written by hand, not from the cart: a customer as receiver, free-text lines,
// optional references, the factura type and the payment form. It issues nothing: it
// closes with the factura's draft for the preview.
#include "core/providers/scope.h"
#include "features/customers/domain/customer_types.h"
#include "features/dte/domain/manual_invoice_draft.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtWidgets/QFrame>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QScrollArea;
class QPushButton;
class QVBoxLayout;

namespace morvia {

class ClpPriceField;
class DateField;
class CustomerPickerField;
class PillSegmentedControl;
class FormTextField;
class WaitingFacturasPanel;

// One line of the detail: a panel headed "Línea N".
class ManualInvoiceLineRow : public QFrame {
  Q_OBJECT
 public:
  explicit ManualInvoiceLineRow(QWidget* parent = nullptr);

  void setPosition(int position, bool removable);
  ManualLineText text() const;
  FacturaDetalle toDetalle() const { return manualLineToDetalle(text()); }
  // Shows the messages of the name, quantity and price; true when all are accepted.
  bool validate();

  QLabel* heading() const { return heading_; }
  QPushButton* removeButton() const { return remove_; }
  FormTextField* nameField() const { return name_; }
  FormTextField* quantityField() const { return quantity_; }
  ClpPriceField* priceField() const { return price_; }
  FormTextField* discountField() const { return discount_; }
  QCheckBox* exemptBox() const { return exempt_; }

 Q_SIGNALS:
  void removeRequested();

 private:
  QLabel* heading_ = nullptr;
  QPushButton* remove_ = nullptr;
  FormTextField* name_ = nullptr;
  FormTextField* quantity_ = nullptr;
  ClpPriceField* price_ = nullptr;
  FormTextField* discount_ = nullptr;
  QCheckBox* exempt_ = nullptr;
};

// One reference to another tax document: a card headed "Referencia N".
class ManualInvoiceReferenceRow : public QFrame {
  Q_OBJECT
 public:
  // `today` is the latest date a referenced document can have, and the row's first date.
  explicit ManualInvoiceReferenceRow(QDate today, QWidget* parent = nullptr);

  void setPosition(int position);
  ManualReferenceText text() const;
  FacturaReferencia toReferencia() const { return manualReferenceToReferencia(text()); }

  QLabel* heading() const { return heading_; }
  QPushButton* removeButton() const { return remove_; }
  QComboBox* typeBox() const { return type_; }
  FormTextField* folioField() const { return folio_; }
  FormTextField* reasonField() const { return reason_; }
  QDateEdit* dateEdit() const;
  DateField* dateField() const { return date_; }

 Q_SIGNALS:
  void removeRequested();

 private:
  QLabel* heading_ = nullptr;
  QPushButton* remove_ = nullptr;
  QComboBox* type_ = nullptr;
  FormTextField* folio_ = nullptr;
  FormTextField* reason_ = nullptr;
  DateField* date_ = nullptr;
};

class ManualInvoiceModal : public QWidget {
  Q_OBJECT
 public:
  ManualInvoiceModal(Scope& scope, QString orgId, QWidget* parent = nullptr);

  // The customer field's choice: its data fills the receiver's fields, which stay editable.
  void onCustomerSelected(const CustomerEntity& customer);
  void onCustomerCleared();
  void addLine();
  void addReference();
  // "Continuar": checks the form and, when it passes, emits the draft.
  void confirm();

  QSize sizeHint() const override;
  int heightForWidth(int) const override { return sizeHint().height(); }

  CustomerPickerField* customerField() const { return customer_; }
  QLabel* customerError() const { return customerError_; }
  // "RUT *", "Razón social *", "Giro *", "Comuna" or "Dirección".
  FormTextField* field(const QString& label) const;
  QComboBox* cityBox() const { return city_; }
  QProgressBar* cityProgress() const { return cityProgress_; }
  QScrollArea* scrollArea() const { return scroll_; }
  std::optional<QString> selectedCityCode() const { return cityCode_; }
  PillSegmentedControl* typeSelector() const { return tipo_; }
  PillSegmentedControl* paymentSelector() const { return payment_; }
  QList<ManualInvoiceLineRow*> lineRows() const { return lines_; }
  QList<ManualInvoiceReferenceRow*> referenceRows() const { return references_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* continueButton() const { return continue_; }
  // The documents sent earlier and still pending, above the form.
  WaitingFacturasPanel* waitingPanel() const { return waiting_; }
  QPushButton* closeIcon() const { return close_; }

 Q_SIGNALS:
  void confirmed(const FacturaDraft& draft);
  void closeRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Opens with the keyboard on the customer field, the first thing filled.
  void showEvent(QShowEvent* event) override;

 private:
  void removeLine(ManualInvoiceLineRow* row);
  void removeReference(ManualInvoiceReferenceRow* row);
  void renumber();
  // "Continuar" with errors: the first of them is brought into view.
  void scrollToFirstError();
  void showCities();
  void showCustomerError();

  QString orgId_;
  QDate today_;
  std::optional<CustomerEntity> selected_;
  std::optional<QString> cityCode_;
  bool attempted_ = false;
  enum class CitiesState { loading, loaded, failed } citiesState_ = CitiesState::loading;
  QList<CityEntity> cities_;

  QPushButton* close_ = nullptr;
  CustomerPickerField* customer_ = nullptr;
  QLabel* customerError_ = nullptr;
  QList<FormTextField*> fields_;
  QWidget* cityBlock_ = nullptr;
  QComboBox* city_ = nullptr;
  QProgressBar* cityProgress_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  WaitingFacturasPanel* waiting_ = nullptr;
  PillSegmentedControl* tipo_ = nullptr;
  PillSegmentedControl* payment_ = nullptr;
  QVBoxLayout* linesLayout_ = nullptr;
  QVBoxLayout* referencesLayout_ = nullptr;
  QList<ManualInvoiceLineRow*> lines_;
  QList<ManualInvoiceReferenceRow*> references_;
  QPushButton* addLineButton_ = nullptr;
  QPushButton* addReferenceButton_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* continue_ = nullptr;
};

// Opens the modal for the organisation; the draft on "Continuar", none on every other
// way out.
Future<std::optional<FacturaDraft>> showManualInvoiceModal(QWidget* context, Scope& scope, const QString& orgId);

}  // namespace morvia
