#pragma once
// One line of the sale in the cart panel: what was sold, its price, its quantity with
// the controls to change it, its amount and discounts, and the way to remove it. The
// row holds no state of its own; the panel gives it the line, the flags and the
// actions. Table layout: columns under the panel's header; compact layout: the
// controls only on the current line.
#include "features/pos/domain/cart_item_entity.h"
#include "features/pos/presentation/widgets/clock_transition.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QPushButton;
class QToolButton;

namespace morvia {

struct CartItemRowData {
  CartItemEntity line;
  bool flash = false;     // just added or increased (900 ms)
  bool selected = false;  // the panel's keyboard cursor
  bool table = false;
  std::optional<QString> promoLabel{};  // table layout only
  friend bool operator==(const CartItemRowData&, const CartItemRowData&) = default;
};

struct CartItemRowActions {
  std::function<void()> onIncrement{};
  std::function<void()> onDecrement{};
  std::function<void()> onRemove{};
  std::function<void()> onEditQuantity{};  // only for lines with a weighed quantity
  std::function<void()> onTap{};
};

class CartItemRow : public QWidget {
  Q_OBJECT
 public:
  // Column widths of the table layout, shared with the panel's column header.
  static constexpr int kPriceWidth = 104;
  static constexpr int kQuantityWidth = 148;
  static constexpr int kTotalWidth = 112;
  static constexpr int kRemoveWidth = 44;
  static constexpr int kColorAnimationMs = 220;

  // `clock` times the background fade (the wall clock when null).
  CartItemRow(CartItemRowData data, CartItemRowActions actions, QWidget* parent = nullptr,
              std::shared_ptr<Clock> clock = nullptr);
  ~CartItemRow() override;

  void setData(CartItemRowData data, CartItemRowActions actions);
  const CartItemRowData& data() const { return data_; }

  // The texts the row shows.
  static QString nameOf(const CartItemEntity& line);
  static QString subtitleFor(const CartItemRowData& data);
  static std::optional<QString> tagFor(const CartItemRowData& data);
  // The background the row moves to: light accent for a flash, the focus colour for the
  // current line, transparent otherwise.
  QColor targetBackground() const;
  // The background painted now (on its way to the target while the fade runs).
  QColor shownBackground() const { return background_; }

  QLabel* nameLabel() const { return name_; }
  QLabel* subtitleLabel() const { return subtitle_; }
  QLabel* priceLabel() const { return price_; }  // table layout only
  QLabel* grossLabel() const { return gross_; }
  QLabel* discountLabel() const { return discount_; }
  QWidget* stepper() const { return stepper_; }
  QToolButton* decrementButton() const { return minus_; }
  QToolButton* incrementButton() const { return plus_; }
  QLabel* quantityLabel() const { return quantity_; }
  QAbstractButton* weightBadge() const { return badge_; }
  QAbstractButton* removeButton() const { return remove_; }  // icon (table) or "Eliminar" (compact)

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build();
  void render();
  void renderTexts();

  CartItemRowData data_;
  CartItemRowActions actions_;
  bool builtTable_ = false;
  QColor background_;
  QColor fadeFrom_;
  QColor fadeTo_;
  std::unique_ptr<ClockTransition> fade_;

  QLabel* name_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QLabel* price_ = nullptr;
  QLabel* gross_ = nullptr;
  QLabel* discount_ = nullptr;
  QWidget* controls_ = nullptr;  // compact: the stepper or badge and "Eliminar"
  QWidget* stepper_ = nullptr;
  QToolButton* minus_ = nullptr;
  QToolButton* plus_ = nullptr;
  QLabel* quantity_ = nullptr;
  QAbstractButton* badge_ = nullptr;
  QAbstractButton* remove_ = nullptr;
};

}  // namespace morvia
