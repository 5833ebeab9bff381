#pragma once
// Creates or edits one product: identity, brand, category, simple product or pack, sale
// type with its units, minimum sale quantity and scale code, exemption, pinning, price,
// cost and the active flag. As the catalogue's create dialog it has its own title bar,
// shows failures itself and asks to be closed once saved or deleted.
#include "domain/catalog_entities.h"
#include "core/utils/peso_input.h"
#include "features/catalog/presentation/widgets/pack_components_section.h"

#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace morvia {

class NumberField;

class ClpPriceField;
class NetPriceNote;
class MarginNote;
class PackCompositionNote;
class PickerField;
class ProductImageArea;
class PillSegmentedControl;
class ProductFormNotifier;
class FormRow;
class Scope;

class ProductFormPage : public QWidget {
  Q_OBJECT
 public:
  ProductFormPage(Scope& scope, std::optional<ProductEntity> product, bool ownFrame, QWidget* parent = nullptr);
  ~ProductFormPage() override;

  // The product the form would save now, or none when a field is refused (the errors
  // are then shown).
  std::optional<ProductEntity> collect();
  void submit();

  void setSaleType(const QString& saleType);
  void setSaleUnit(const QString& saleUnit);
  void setPack(bool pack);
  void setPackRows(const QList<PackRow>& rows);
  void setCategory(const std::optional<QString>& id, const QString& label);
  void setBrand(const std::optional<QString>& id, const QString& name);
  void setTaxRate(double rate);

  QLineEdit* nameField() const { return name_; }
  QLineEdit* skuField() const { return sku_; }
  QLineEdit* barcodeField() const { return barcode_; }
  QLineEdit* priceField() const;
  QLineEdit* costField() const;
  QLineEdit* minQtyField() const { return minQty_; }
  QLineEdit* pluField() const { return plu_; }
  QCheckBox* exemptBox() const { return exempt_; }
  PickerField* categoryField() const { return category_; }
  ProductImageArea* imageArea() const { return image_; }
  PickerField* brandField() const { return brand_; }
  PackComponentsSection* packSection() const { return pack_; }
  QPushButton* submitButton() const { return submit_; }
  QComboBox* saleUnitBox() const { return saleUnit_; }
  const QList<PackRow>& packRows() const { return rows_; }
  QString saleType() const { return saleType_; }
  std::optional<QString> categoryId() const { return categoryId_; }

  void openCategoryPicker();
  void openBrandPicker();

  // Viewing only: every field stays readable, nothing can be changed or saved, and the
  // page still scrolls by wheel and scroll bar (only the fields are disabled, never the
  // scroll area around them).
  void setReadOnly();

 Q_SIGNALS:
  // Saved or deleted, with its own frame: whoever shows it closes it.
  void closeRequested();

 private:
  void render();
  void syncCost();
  void refreshVisibility();
  double saleFactor() const;
  void loadPackRows();
  void loadCategoryLabel();

  Scope& scope_;
  std::shared_ptr<ProductFormNotifier> notifier_;
  std::optional<ProductEntity> product_;
  bool ownFrame_;
  QString orgId_;

  QString saleType_ = QStringLiteral("unit");
  QString saleUnitCode_ = QStringLiteral("unit");
  bool isPack_ = false;
  double taxRate_ = 19;
  bool costByHand_ = false;
  bool fillingCost_ = false;
  // The edited product's price and cost as stored: an untouched field saves them back.
  SeededPesos priceSeed_;
  SeededPesos costSeed_;
  bool showPackErrors_ = false;
  QList<PackRow> rows_;
  std::optional<QString> brandId_;
  QString brandName_;
  std::optional<QString> categoryId_;
  QString categoryLabel_;

  QLineEdit* name_ = nullptr;
  FormRow* nameRow_ = nullptr;
  ProductImageArea* image_ = nullptr;
  QLineEdit* sku_ = nullptr;
  FormRow* skuRow_ = nullptr;
  QLineEdit* barcode_ = nullptr;
  PickerField* brand_ = nullptr;
  PickerField* category_ = nullptr;
  PillSegmentedControl* productType_ = nullptr;
  PackComponentsSection* pack_ = nullptr;
  QWidget* content_ = nullptr;  // the fields, inside the form's scroll area
  QWidget* simpleBox_ = nullptr;
  PillSegmentedControl* saleTypeControl_ = nullptr;
  QWidget* weighedBox_ = nullptr;
  QComboBox* saleUnit_ = nullptr;
  QLineEdit* minQty_ = nullptr;
  NumberField* minQtyNumber_ = nullptr;
  FormRow* minQtyRow_ = nullptr;
  QLineEdit* plu_ = nullptr;
  QCheckBox* exempt_ = nullptr;
  QLabel* exemptSubtitle_ = nullptr;
  QCheckBox* pinned_ = nullptr;
  QLabel* priceLabel_ = nullptr;
  ClpPriceField* price_ = nullptr;
  QLabel* priceError_ = nullptr;
  NetPriceNote* netNote_ = nullptr;
  PackCompositionNote* packNote_ = nullptr;
  ClpPriceField* cost_ = nullptr;
  MarginNote* marginNote_ = nullptr;
  QLabel* missingCosts_ = nullptr;
  QCheckBox* active_ = nullptr;
  QPushButton* submit_ = nullptr;
  QPushButton* delete_ = nullptr;
};

// The catalogue's create dialog: the form of a new product with its own frame, at most
// 600 by 760; `closed` runs once the dialog has closed for any reason.
void openProductFormDialog(Scope& scope, QWidget* context, std::function<void()> closed);

}  // namespace morvia
