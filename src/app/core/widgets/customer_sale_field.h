#pragma once
// The customer line of the checkout. The cashier types a RUT and the field finds the
// customer in the terminal's table or on the server; an unknown RUT opens the create
// sheet with it; a second way in is a search by name in the local table. The field
// stores nothing: it emits every new choice (or none) and the owner passes the current
// choice back with setCustomer. It takes its lookup service and create sheet when it is
// built; one left unbound fails the lookup that needs it, not the build.
#include "core/providers/clock.h"
#include "core/providers/resolved.h"
#include "core/widgets/customer_create_sheet.h"
#include "domain/lookup_sources.h"
#include "core/widgets/search_sheet_base.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace morvia {

class BusyIndicator;

// The name search of the local customer table, debounced by 300 ms.
class CustomerNameSearchSheet : public SearchSheetBase {
  Q_OBJECT
 public:
  static constexpr int kDebounceMs = 300;

  CustomerNameSearchSheet(std::shared_ptr<CustomerLookupService> service, std::shared_ptr<Clock> clock, QString orgId,
                          QWidget* parent = nullptr);
  int searchesStarted() const { return generation_; }

 private:
  void search(const QString& text);

  std::shared_ptr<CustomerLookupService> service_;
  std::shared_ptr<Clock> clock_;
  QString orgId_;
  Debouncer debounce_;
  int generation_ = 0;
};

// Opens the name search in a draggable bottom sheet over `context`'s window.
Future<std::optional<CustomerEntity>> openCustomerNameSearch(QWidget* context,
                                                              std::shared_ptr<CustomerLookupService> service,
                                                              std::shared_ptr<Clock> clock, const QString& orgId);

// What the sale's customer field reads, taken from the scope once. A source left
// unbound fails the step that needs it, not the field.
struct CustomerSaleFieldSources {
  explicit CustomerSaleFieldSources(Scope& scope);

  Resolved<CustomerLookupService> lookupService;
  Resolved<CustomerCreateSheet> createSheet;
  Resolved<Clock> clock;
};

class CustomerSaleField : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kOfflineMessage =
      "Sin conexión: ese RUT no está en este terminal y no se pudo consultar al servidor. Puedes cobrar sin cliente.";
  static constexpr const char* kEmptyRutMessage = "Ingresa el RUT del cliente.";
  static constexpr const char* kInvalidCheckDigitMessage =
      "El RUT no es válido: revisa el dígito verificador.";
  // Shown while the field is required (a factura) and the chosen customer's RUT has a
  // wrong check digit: the signed document would be refused.
  static constexpr const char* kInvalidRutMessage =
      "El RUT de este cliente no es válido: corrígelo o elige otro cliente para emitir la factura.";

  CustomerSaleField(const CustomerSaleFieldSources& sources, QString orgId, QWidget* parent = nullptr);
  CustomerSaleField(Scope& scope, QString orgId, QWidget* parent = nullptr);

  void setCustomer(const std::optional<CustomerEntity>& customer);
  const std::optional<CustomerEntity>& customer() const { return customer_; }
  void setRequired(bool required);
  bool isRequired() const { return required_; }
  void setRequiredMessage(const QString& message);
  void setOrgId(const QString& orgId) { orgId_ = orgId; }

  // Shows the RUT input (unless a customer is chosen) and moves the focus into it
  // after the next frame.
  void openAndFocus();
  // True while the RUT input has the keyboard focus.
  bool isEditing() const;

  bool isExpanded() const { return expanded_; }
  bool isLoading() const { return loading_; }
  QString errorText() const { return error_; }

  QLineEdit* rutInput() const { return rut_; }
  QPushButton* lookupButton() const { return lookup_; }
  QPushButton* addButton() const { return add_; }
  QToolButton* removeButton() const { return remove_; }
  QPushButton* nameSearchButton() const { return byName_; }
  QPushButton* noCustomerButton() const { return none_; }
  // The texts under the field (error, then the required message), as shown.
  QStringList messages() const;
  // The required message shown now: none chosen, or a chosen customer with an invalid
  // RUT; empty otherwise.
  QString requirementText() const;

 Q_SIGNALS:
  void customerChanged(const std::optional<morvia::CustomerEntity>& customer);

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void lookup();
  void choose(const std::optional<CustomerEntity>& customer);
  void createWithRut(const QString& rut);
  void searchByName();
  void render();

  Resolved<CustomerLookupService> lookupService_;
  Resolved<CustomerCreateSheet> createSheet_;
  Resolved<Clock> clock_;
  QString orgId_;
  std::optional<CustomerEntity> customer_;
  bool required_ = false;
  QString requiredMessage_;
  bool expanded_ = false;
  bool loading_ = false;
  QString error_;
  bool shownOnce_ = false;

  QLabel* icon_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* rutLabel_ = nullptr;
  QPushButton* add_ = nullptr;
  QToolButton* remove_ = nullptr;
  QWidget* inputBox_ = nullptr;
  QLineEdit* rut_ = nullptr;
  QPushButton* lookup_ = nullptr;
  QWidget* busyBox_ = nullptr;
  BusyIndicator* busy_ = nullptr;
  QPushButton* byName_ = nullptr;
  QPushButton* none_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  QLabel* requiredLabel_ = nullptr;
};

}  // namespace morvia
