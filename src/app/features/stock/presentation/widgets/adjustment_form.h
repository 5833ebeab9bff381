#pragma once
// The form of a manual stock adjustment: a product (no packs), a movement type that needs
// no reference document, a positive whole quantity in the product's stock unit, an
// optional location (none: the server spreads it) and notes. Whether stock enters or
// leaves follows the type. One adjustment is in flight at a time.
#include "features/stock/domain/stock_entities.h"

#include <QtCore/QMap>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace morvia {

class NumberField;

class Scope;
class ProductPickerField;
class MovementsListNotifier;
class MovementTypesNotifier;
class StoreLocationsNotifier;
struct ProductEntity;

// The quantity typed, or the field's refusal: a whole number from 1 to what the server
// can hold.
std::optional<int64_t> adjustmentQuantity(const QString& text);

class AdjustmentForm : public QWidget {
  Q_OBJECT
 public:
  AdjustmentForm(Scope& scope, const QString& orgId, const QString& storeId, QMap<QString, QString> stockUnits,
                 QWidget* parent = nullptr);

  void setProduct(const std::optional<ProductEntity>& product);
  void submit();
  bool isSaving() const { return saving_; }

 Q_SIGNALS:
  void saved();
  void closeRequested();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void renderTypes();
  void renderLocations();

  std::shared_ptr<MovementsListNotifier> list_;
  std::shared_ptr<MovementTypesNotifier> types_;
  std::shared_ptr<StoreLocationsNotifier> locations_;
  QString storeId_;
  QMap<QString, QString> units_;
  std::optional<QString> productId_;
  bool productTouched_ = false;
  bool saving_ = false;
  bool shownOnce_ = false;
  ProductPickerField* product_ = nullptr;
  QLabel* productError_ = nullptr;
  QComboBox* type_ = nullptr;
  QLabel* typeState_ = nullptr;
  QLabel* typeError_ = nullptr;
  QLineEdit* quantity_ = nullptr;
  NumberField* quantityUnit_ = nullptr;
  QLabel* quantityError_ = nullptr;
  QComboBox* location_ = nullptr;
  QWidget* locationBox_ = nullptr;
  QPlainTextEdit* notes_ = nullptr;
  QPushButton* save_ = nullptr;
};

}  // namespace morvia
