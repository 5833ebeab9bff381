#pragma once
// The quick creation of a customer at the counter: a draggable bottom sheet titled
// "Nuevo cliente" holding the customer form with the RUT filled in. It closes with the
// created customer; its close button, a drag down or a click beside it close it with
// nothing. A failed save shows its message and keeps the sheet and its input. The sheet
// writes nothing locally: the caller keeps the customer (cacheLocally).
#include "core/widgets/customer_create_sheet.h"
#include "features/customers/presentation/pages/customer_form_page.h"
#include "platform/future.h"

#include <QtWidgets/QWidget>

class QToolButton;

namespace morvia {

class CustomerCreateSheetView : public QWidget {
  Q_OBJECT
 public:
  CustomerCreateSheetView(const CustomerFormDeps& deps, const QString& rut, QWidget* parent = nullptr);
  CustomerFormPage* form() const { return form_; }
  QToolButton* closeButton() const { return close_; }

 Q_SIGNALS:
  void created(const morvia::CustomerEntity& customer);
  void cancelled();

 private:
  void render();

  std::shared_ptr<CustomerFormNotifier> notifier_;
  std::shared_ptr<Clock> clock_;
  CustomerFormPage* form_ = nullptr;
  QToolButton* close_ = nullptr;
};

// Opens the sheet over `context`'s window.
[[nodiscard]] Future<std::optional<CustomerEntity>> openCustomerCreateSheet(QWidget* context, const QString& rut,
                                                                             const CustomerFormDeps& deps);

// The sheet as the customer field of the sale opens it.
class CustomerCreateSheetImpl final : public CustomerCreateSheet {
 public:
  explicit CustomerCreateSheetImpl(CustomerFormDeps deps) : deps_(std::move(deps)) {}
  [[nodiscard]] Future<std::optional<CustomerEntity>> open(QWidget* context, const QString& rut) override {
    return openCustomerCreateSheet(context, rut, deps_);
  }

 private:
  CustomerFormDeps deps_;
};

// Binds the shared create sheet provider to this sheet.
void bindCustomerCreateSheet(Scope& scope);

}  // namespace morvia
