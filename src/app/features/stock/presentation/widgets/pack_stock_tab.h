#pragma once
// The stock tab of a pack: how many packs the store's component stock allows, which
// component limits it, which components were never stocked here, and one row per
// component that opens that product.
#include "features/stock/domain/pack_availability.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace morvia {

class PackAvailabilityNotifier;
struct TextStyle;
class Scope;

// A centred notice in place of a stock view: an icon, a title, a muted text and, when
// given, a tonal button.
class StockPlaceholder : public QWidget {
  Q_OBJECT
 public:
  StockPlaceholder(const QString& iconSvg, const QString& title, const QString& text, QWidget* parent = nullptr);
  // Adds the button under the text.
  void addButton(const QString& label, std::function<void()> onClick);
  QString title() const { return title_; }
  QString text() const { return text_; }

 private:
  QVBoxLayout* column_ = nullptr;
  QString title_;
  QString text_;
};

// The line icons the stock placeholders use (24x24 SVG bodies).
namespace stock_icons {
QString shop();
QString box();
QString cloudOff();
QString error();
QString components();
}  // namespace stock_icons

// A label in a text style, with an object name for the tests when given.
QLabel* styledLabel(const QString& text, const TextStyle& style, QWidget* parent, const char* name = nullptr);

// A frame that is wholly clickable, by mouse or by Enter and Space once focused.
QFrame* makeTapFrame(std::function<void()> onTap, QWidget* parent = nullptr);

// A frameless scrolling area whose content is a column with the given margins and
// spacing: the column is returned, the area goes into the caller's layout.
QVBoxLayout* scrollingColumn(QWidget* parent, QWidget** area, int vertical = 16, int spacing = 8);

// "pack" for 1, "packs" otherwise, after the number.
QString packsText(int64_t packs);
// A quantity per pack as the pack editor writes it: whole without decimals, else its
// shortest decimal form.
QString qtyPerPackText(double quantity);

class PackStockTab : public QWidget {
  Q_OBJECT
 public:
  using OpenProduct = std::function<void(const QString& productId)>;
  PackStockTab(Scope& scope, const QString& packId, OpenProduct openProduct, QWidget* parent = nullptr);
  ~PackStockTab() override;

  // Computes the availability again.
  void refresh();

 private:
  void watch();
  void render();
  QWidget* content(const PackAvailability& availability);
  QWidget* componentRow(const PackComponentStock& component, bool limits);

  Scope& scope_;
  QString packId_;
  OpenProduct openProduct_;
  std::shared_ptr<PackAvailabilityNotifier> notifier_;
  QVBoxLayout* column_ = nullptr;
};

}  // namespace morvia
