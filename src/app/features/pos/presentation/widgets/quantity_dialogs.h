#pragma once
// The two small dialogs that ask a quantity that is not a whole number of units: the
// weight (or volume) of a product sold by weight or volume, and the hours of a service
// billed by the hour. Each shows the item's reference price, checks the typed value
// against the item's minimum, shows the line total as it is typed, and hands an
// accepted value to its confirm action before it closes.
#include "core/utils/money.h"
#include "domain/catalog_entities.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace morvia {

struct CartItemEntity;

// A typed decimal quantity: "," or "." as the separator; none for text that is not a
// number ("", ".", "1.2.3"). A number too large for a sale line (its total would not
// be an exact whole number of cents, or it is above kMaxTypedQuantity) counts as none
// too, so that no total can overflow.
std::optional<double> parseTypedQuantity(const QString& text);
inline constexpr double kMaxTypedQuantity = 1e9;

// Whether a quantity of an item priced at `unitPriceCents` gives a line total that
// fits (see parseTypedQuantity).
bool quantityFits(int64_t unitPriceCents, double quantity);

// Why a typed weight or hours (`value`, in price units) cannot make a line of an item
// priced at `unitPriceCents`, or none: more than a line may hold ("La cantidad máxima por
// línea es <max in entry units> <unit>"), or so little that the line would cost $0.
std::optional<QString> typedLineProblem(int64_t unitPriceCents, double value, double factor, const QString& unit);

// The line's unit price and its unit: "$1.990/kg", "$15.000/hora" for an hourly service.
QString weighablePriceLabel(const CartItemEntity& line);

// What the two dialogs share: the title, the reference pill, the field, the total row,
// the minimum's error line and the two buttons.
class QuantityInputDialog : public QWidget {
  Q_OBJECT
 public:
  ~QuantityInputDialog() override;

  // The parsed value (weight in price units, or hours), or none.
  std::optional<double> value() const { return value_; }
  // Why the parsed value cannot make a line (typedLineProblem), shown in the error line.
  const std::optional<QString>& problem() const { return problem_; }
  bool canConfirm() const;
  int64_t totalCents() const;

  QLabel* titleLabel() const { return title_; }
  QLabel* referenceLabel() const { return reference_; }
  QLabel* fieldLabel() const { return fieldLabel_; }
  QLineEdit* field() const { return field_; }
  QLabel* suffixLabel() const { return suffix_; }
  QWidget* totalRow() const { return totalRow_; }
  QLabel* totalLabel() const { return total_; }
  QLabel* errorLabel() const { return error_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* confirmButton() const { return confirm_; }

  // The filled button or Enter: calls the confirm action with the value and closes,
  // when the value may be confirmed; otherwise nothing.
  void confirm();

 Q_SIGNALS:
  // The dialog asks to close: after a confirmation (true) or on "Cancelar" (false).
  void closeRequested(bool confirmed);

 public:
  // What a dialog shows and checks.
  struct Setup {
    QString title;
    bool hourly = false;            // the pill's clock icon instead of the price tag
    QString reference;              // the pill's text
    QString fieldLabel;             // "Cantidad" or "Horas"
    QString suffix;                 // the entry unit, or "hora"
    QString hint;                   // empty without a minimum
    QString minimumError;           // the error line's text
    std::optional<double> minimum;  // in the value's unit; none or not above 0: no minimum
    double factor = 1;              // value x factor = the typed number
    int64_t unitPriceCents = 0;
    std::optional<double> initial;  // the value of a line being edited
    std::function<void(double)> onConfirm;
  };

 protected:
  QuantityInputDialog(Setup setup, QWidget* parent);

 private:
  void onTextChanged(const QString& text);
  void render();

  Setup setup_;
  std::optional<double> value_;
  std::optional<QString> problem_;
  QLabel* title_ = nullptr;
  QLabel* reference_ = nullptr;
  QLabel* fieldLabel_ = nullptr;
  QLineEdit* field_ = nullptr;
  QLabel* suffix_ = nullptr;
  QWidget* totalRow_ = nullptr;
  QLabel* total_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* confirm_ = nullptr;
  bool closing_ = false;
};

// The weight or volume of a product, typed in its entry unit (grams for a price per kg
// sold by the gram) and handed over in price units.
class WeightInputDialog : public QuantityInputDialog {
  Q_OBJECT
 public:
  WeightInputDialog(const ProductEntity& product, std::function<void(double)> onConfirm,
                    std::optional<double> initialWeight = std::nullopt, QWidget* parent = nullptr);
  const EntryUnit& entry() const { return entry_; }

 private:
  EntryUnit entry_;
};

// The hours of a service billed by the hour.
class ServiceHoursInputDialog : public QuantityInputDialog {
  Q_OBJECT
 public:
  ServiceHoursInputDialog(const ServiceEntity& service, std::function<void(double)> onConfirm,
                          std::optional<double> initialHours = std::nullopt, QWidget* parent = nullptr);
};

// Open the dialogs over `context`'s window; the future finishes when the dialog has
// closed, true when a value was confirmed.
Future<bool> showWeightInputDialog(QWidget* context, const ProductEntity& product,
                                    std::function<void(double)> onConfirm,
                                    std::optional<double> initialWeight = std::nullopt);
Future<bool> showServiceHoursInputDialog(QWidget* context, const ServiceEntity& service,
                                          std::function<void(double)> onConfirm,
                                          std::optional<double> initialHours = std::nullopt);

}  // namespace morvia
