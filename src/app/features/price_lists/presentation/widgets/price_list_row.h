#pragma once
// One editable item of the price-list editor, and the column header of the wide
// layout. The row commits its price field when the field loses the focus.
#include "features/price_lists/domain/price_list_entities.h"

#include <QtWidgets/QWidget>

#include <cstdint>
#include <optional>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace morvia {

class ClpPriceField;

struct PriceListRowData {
  PriceRowItem item;
  std::optional<int64_t> ownPesos;  // none: the item charges the general price
  // The same price in cents, as stored or typed (its figures are taken on its whole
  // pesos, as every figure of the row). None: `ownPesos` in cents.
  std::optional<int64_t> ownCents;
  bool unsaved = false;
  bool includeTax = true;
  bool selected = false;
  bool wide = true;
};

class PriceListRow : public QWidget {
  Q_OBJECT
 public:
  explicit PriceListRow(const PriceListRowData& data, QWidget* parent = nullptr);

  // New values; the typed text stays while the field has the focus.
  void setData(const PriceListRowData& data);
  const PriceListRowData& data() const { return data_; }

  ClpPriceField* priceField() const { return field_; }
  QCheckBox* checkBox() const { return check_; }
  // The texts shown (for tests and accessibility): subtitle line, general price,
  // other-side price, difference and margin (wide), or the notes (narrow).
  QString subtitleText() const;
  QString otherSideText() const;
  QString diffText() const;
  QString marginText() const;
  QString notesText() const;
  // A typed text the field refuses ("1,5" where whole pesos are asked): it stays in the
  // field with the refusal under it until it is mended; empty when there is none.
  const QString& refusedText() const { return refusedText_; }
  // Puts back a refused text a rebuilt row had lost, with its refusal shown.
  void restoreRefusedText(const QString& text);

 Q_SIGNALS:
  void selectionToggled(bool selected);
  // A committed price: a value above 0 that differs from the own price, or none.
  void priceCommitted(std::optional<int64_t> pesos);
  // The field was left with a text it refuses (`text`), or with one it reads (empty).
  void refusalChanged(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  void render();
  void commit();
  void setRefused(const QString& text);

  PriceListRowData data_;
  QString refusedText_;
  bool builtWide_ = true;
  QVBoxLayout* outer_ = nullptr;
  QWidget* body_ = nullptr;
  QCheckBox* check_ = nullptr;
  QLabel* name_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QLabel* general_ = nullptr;
  ClpPriceField* field_ = nullptr;
  QLabel* other_ = nullptr;
  QLabel* diff_ = nullptr;
  QLabel* margin_ = nullptr;
  QLabel* notes1_ = nullptr;
  QLabel* notes2_ = nullptr;
};

class PriceListTableHeader : public QWidget {
  Q_OBJECT
 public:
  PriceListTableHeader(bool includeTax, QWidget* parent = nullptr);
  void setState(bool allSelected, bool enabled, bool includeTax);
  QCheckBox* checkBox() const { return check_; }
 Q_SIGNALS:
  void selectAllToggled(bool value);

 private:
  QCheckBox* check_ = nullptr;
  QLabel* price_ = nullptr;
  QLabel* other_ = nullptr;
};

// The widths of the wide columns, shared by the rows and the header.
namespace price_columns {
inline constexpr int kGeneral = 88;
inline constexpr int kPrice = 150;
inline constexpr int kOther = 96;
inline constexpr int kDiff = 64;
inline constexpr int kMargin = 124;
}  // namespace price_columns

}  // namespace morvia
