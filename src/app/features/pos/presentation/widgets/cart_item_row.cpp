/*
 * Builds the widgets of one cart line and fills them from the data last handed in. A click only
 * calls one of the action callbacks, so a new quantity appears once the owner passes it to
 * setData(). The constructor runs build() and then render(); setData() goes through build() again
 * only when the layout changes, and otherwise render() rewrites the texts and visibility in place.
 * The background lives in background_: render() sends it to its target colour through a timed
 * fade, and paintEvent() fills the row with it.
 */
#include "features/pos/presentation/widgets/cart_item_row.h"

#include "core/theme/app_theme.h"
#include "core/theme/pill_segmented_theme.h"
#include "core/utils/money.h"
#include "core/widgets/elided_text.h"
#include "core/widgets/initial_focus.h"
#include "features/pos/presentation/widgets/pos_icons.h"
#include "features/pos/presentation/widgets/quantity_dialogs.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

constexpr int kRowTarget = 44;  // the smallest click target

// The caller sets the icon. Without a focus policy, a click leaves the keyboard focus where it
// was.
QToolButton* rowIconButton(QWidget* parent, const QString& tooltip) {
  auto* button = new QToolButton(parent);
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoRaise(true);
  button->setToolTip(tooltip);
  button->setAccessibleName(tooltip);
  button->setFixedSize(kRowTarget, kRowTarget);
  button->setIconSize(QSize(20, 20));
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// The delete icon of the table layout: the error colour while hovered or pressed, the
// muted colour otherwise.
class RemoveIconButton : public QToolButton {
 public:
  explicit RemoveIconButton(QWidget* parent) : QToolButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    setToolTip(QStringLiteral("Eliminar"));
    setAccessibleName(QStringLiteral("Eliminar"));
    setFixedSize(kRowTarget, kRowTarget);
    setIconSize(QSize(20, 20));
    setCursor(Qt::PointingHandCursor);
    // Makes Qt deliver the HoverEnter and HoverLeave events that event() repaints the icon on.
    setAttribute(Qt::WA_Hover);
    paintIcon();
    redrawOnThemeChange(this, [this] { paintIcon(); });
  }
  void paintIcon() {
    const ColorScheme c = AppTheme::of(this).colors;
    setIcon(posIcon(PosIcon::deleteOutline, (underMouse() || isDown()) ? c.error : c.onSurfaceVariant, 20));
  }

 protected:
  bool event(QEvent* e) override {
    // The base class goes first: it updates isDown() on a press or release, and paintIcon() reads
    // that.
    const bool result = QToolButton::event(e);
    switch (e->type()) {
      case QEvent::HoverEnter:
      case QEvent::HoverLeave:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease: paintIcon(); break;
      default: break;
    }
    return result;
  }
};

// The weighed or hourly quantity: an icon and the quantity, and with an edit action a
// pencil; then it is a button.
class WeightBadge : public QToolButton {
 public:
  explicit WeightBadge(QWidget* parent) : QToolButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(18, 18));
    setMinimumHeight(kRowTarget);
    redrawOnThemeChange(this, [this] { paintIcon(); });
  }
  // Fills the badge and does not make it visible, although the name hides QWidget::show();
  // CartItemRow::render() decides on visibility.
  void show(const CartItemEntity& line, bool editable) {
    // A line without a product counts as a service: it gets the clock and "Editar horas" in place
    // of the scale and "Editar cantidad".
    service_ = !line.product;
    editable_ = editable;
    setText(line.quantityLabel() + (editable ? QStringLiteral("  ✎") : QString()));
    setToolTip(editable ? (service_ ? QStringLiteral("Editar horas") : QStringLiteral("Editar cantidad")) : QString());
    setAccessibleName(line.quantityLabel());
    // Without an edit action the mouse passes through the badge, so a click on it still reaches
    // the row as a tap.
    setAttribute(Qt::WA_TransparentForMouseEvents, !editable);
    setCursor(editable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setMinimumWidth(editable ? kRowTarget : 0);
    paintIcon();
  }
  void paintIcon() {
    const ColorScheme c = AppTheme::of(this).colors;
    setIcon(posIcon(service_ ? PosIcon::clock : PosIcon::scale, c.onSurface, 18));
  }
  bool isEditable() const { return editable_; }

 private:
  bool service_ = false;
  bool editable_ = false;
};

}  // namespace

CartItemRow::CartItemRow(CartItemRowData data, CartItemRowActions actions, QWidget* parent,
                         std::shared_ptr<Clock> clock)
    : QWidget(parent), data_(std::move(data)), actions_(std::move(actions)) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_StyledBackground, false);
  fade_ = std::make_unique<ClockTransition>(this, std::move(clock), kColorAnimationMs, [this](double t) {
    // render() compares background_ with the target by equality, so a colour left one step off by
    // rounding would start the fade again at the next call.
    background_ = t >= 1.0 ? fadeTo_ : lerpColor(fadeFrom_, fadeTo_, t);  // exact at the end
    update();
  });
  build();
  render();
  background_ = targetBackground();
  redrawOnThemeChange(this, [this] {
    background_ = targetBackground();
    update();
  });
}

CartItemRow::~CartItemRow() = default;

void CartItemRow::setData(CartItemRowData data, CartItemRowActions actions) {
  // Read before data_ is replaced; afterwards the two would be equal and the layout would never
  // change.
  const bool relayout = data.table != data_.table;
  data_ = std::move(data);
  actions_ = std::move(actions);
  // A rebuild deletes the child widgets, so pointers taken earlier from the label and button
  // accessors are no longer valid after it.
  if (relayout) build();
  render();
}

// The product comes first, then the service; a line with neither has an empty name.
QString CartItemRow::nameOf(const CartItemEntity& line) {
  if (line.product) return line.product->name;
  return line.service ? line.service->name : QString();
}

namespace {
QString skuOrService(const CartItemEntity& line) { return line.product ? line.product->sku : QStringLiteral("Servicio"); }
}  // namespace

// A promotion hides a manual discount: with 500 cents from promotions, 300 by hand and the label
// "2x1", the tag is "2x1"; without a label it is "Promoción". The compact layout has no tag.
std::optional<QString> CartItemRow::tagFor(const CartItemRowData& data) {
  if (!data.table) return std::nullopt;
  if (data.line.promoDiscountCents >= 1) return data.promoLabel.value_or(QStringLiteral("Promoción"));
  if (data.line.manualDiscountCents >= 1) return QStringLiteral("Desc. manual");
  return std::nullopt;
}

QString CartItemRow::subtitleFor(const CartItemRowData& data) {
  const CartItemEntity& line = data.line;
  if (data.table) {
    QString text = skuOrService(line);
    if (const auto tag = tagFor(data)) text += QStringLiteral(" · ") + *tag;
    return text;
  }
  // The compact layout has no price column, so a weighed line carries its quantity and price here.
  if (line.weightQty) return line.quantityLabel() + QStringLiteral(" · ") + weighablePriceLabel(line);
  // On the selected line the stepper already shows the quantity. Elsewhere 3 units of SKU A12 read
  // "A12 · ×3", and a single unit reads just "A12".
  if (!data.selected && line.quantity > 1) return skuOrService(line) + QStringLiteral(" · ×") + QString::number(line.quantity);
  return skuOrService(line);
}

QColor CartItemRow::targetBackground() const {
  const ColorScheme c = AppTheme::of(this).colors;
  // The flash comes before the selection because a line just added is usually both; when the flash
  // ends, the row fades on to the focus colour.
  if (data_.flash) return c.primaryContainer;
  if (data_.selected) return c.focusOverlay;
  return QColor(0, 0, 0, 0);
}

void CartItemRow::build() {
  // A layout change drops the previous children.
  if (QLayout* old = layout()) {
    // Deleting the items frees only the layout's bookkeeping; the widgets they point to are
    // children of the row and go in the loop below.
    QLayoutItem* item;
    while ((item = old->takeAt(0)) != nullptr) delete item;
    // A widget accepts one layout at a time, so the old one must be gone before the new one is
    // created on the row.
    delete old;
  }
  // Direct children only: each deletes its own children, and a recursive list would hold pointers
  // to widgets already freed that way.
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
  // These two exist in one layout each; render() takes null to mean that there is nothing to fill.
  // The other child pointers are assigned again in both layouts.
  price_ = nullptr;
  controls_ = nullptr;
  builtTable_ = data_.table;

  const ColorScheme c = AppTheme::of(this).colors;
  auto* labelBox = new QWidget(this);
  labelBox->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* labels = new QVBoxLayout(labelBox);
  labels->setContentsMargins(0, 0, 0, 0);
  labels->setSpacing(2);
  name_ = new QLabel(labelBox);
  applyTextStyle(name_, AppTextStyles::productName().withWeight(data_.table ? 700 : 600));
  subtitle_ = new QLabel(labelBox);
  subtitle_->setProperty("muted", true);
  applyTextStyle(subtitle_, AppTextStyles::productSub().withColor(c.onSurfaceVariant));
  labels->addWidget(name_);
  labels->addWidget(subtitle_);
  // The width hint is ignored so that a long name cannot widen the row; the box takes the space
  // left over and renderTexts() shortens the text to it.
  labelBox->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

  auto* amounts = new QWidget(this);
  amounts->setAttribute(Qt::WA_TransparentForMouseEvents);
  amounts->setFixedWidth(kTotalWidth);
  auto* amountColumn = new QVBoxLayout(amounts);
  amountColumn->setContentsMargins(0, 0, 0, 0);
  amountColumn->setSpacing(0);
  gross_ = new QLabel(amounts);
  gross_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  applyTextStyle(gross_, AppTextStyles::price().withSize(15));
  discount_ = new QLabel(amounts);
  discount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  applyTextStyle(discount_, AppTextStyles::productSub().withWeight(700).tabular().withColor(c.primary));
  amountColumn->addWidget(gross_);
  amountColumn->addWidget(discount_);

  stepper_ = new QFrame(this);
  stepper_->setObjectName(QStringLiteral("PosQtyStepper"));
  auto* steps = new QHBoxLayout(stepper_);
  steps->setContentsMargins(0, 0, 0, 0);
  steps->setSpacing(0);
  minus_ = rowIconButton(stepper_, QStringLiteral("Quitar una unidad"));
  minus_->setIcon(posIcon(PosIcon::minus, c.onSurface, 20));
  quantity_ = new QLabel(stepper_);
  quantity_->setAlignment(Qt::AlignCenter);
  quantity_->setMinimumWidth(28);
  applyTextStyle(quantity_, AppTextStyles::bodyMedium().withWeight(700).tabular());
  plus_ = rowIconButton(stepper_, QStringLiteral("Agregar una unidad"));
  plus_->setIcon(posIcon(PosIcon::plus, c.onSurface, 20));
  steps->addWidget(minus_);
  steps->addWidget(quantity_);
  steps->addWidget(plus_);
  if (data_.table) {
    stepper_->setStyleSheet(QStringLiteral("#PosQtyStepper { border: 1px solid %1; border-radius: 12px; }")
                                .arg(c.outlineVariant.name()));
  }
  // Stepper and badge are both created for every row, and render() shows one of them, so a row can
  // pass from a unit line to a weighed one without a rebuild.
  badge_ = new WeightBadge(this);
  // The slots look in actions_ at the moment of the click, so setData() can swap the callbacks
  // without connecting again.
  connect(minus_, &QToolButton::clicked, this, [this] {
    if (actions_.onDecrement) actions_.onDecrement();
  });
  connect(plus_, &QToolButton::clicked, this, [this] {
    if (actions_.onIncrement) actions_.onIncrement();
  });
  connect(badge_, &QAbstractButton::clicked, this, [this] {
    if (actions_.onEditQuantity) actions_.onEditQuantity();
  });

  if (data_.table) {
    auto* row = new QHBoxLayout(this);
    // The side margins of 28 and the gaps of 8 and 20 are repeated in CartTableHeader; changed in
    // one place only, the headings no longer stand over their columns.
    row->setContentsMargins(28, 8, 28, 8);
    row->setSpacing(0);
    row->addWidget(labelBox, 1);
    row->addSpacing(8);
    price_ = new QLabel(this);
    price_->setFixedWidth(kPriceWidth);
    price_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    applyTextStyle(price_, AppTextStyles::price().withSize(14));
    row->addWidget(price_);
    row->addSpacing(20);
    auto* quantityCell = new QWidget(this);
    quantityCell->setFixedWidth(kQuantityWidth);
    auto* cell = new QHBoxLayout(quantityCell);
    cell->setContentsMargins(0, 0, 0, 0);
    cell->addStretch();
    stepper_->setParent(quantityCell);
    badge_->setParent(quantityCell);
    cell->addWidget(stepper_);
    cell->addWidget(badge_);
    cell->addStretch();
    row->addWidget(quantityCell);
    row->addWidget(amounts);
    // Its fixed width of 44 equals kRemoveWidth, the space the column header leaves blank at its
    // end.
    auto* remove = new RemoveIconButton(this);
    connect(remove, &QToolButton::clicked, this, [this] {
      if (actions_.onRemove) actions_.onRemove();
    });
    remove_ = remove;
    row->addWidget(remove);
  } else {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(labelBox, 1);
    top->addWidget(amounts);
    column->addLayout(top);
    // One parent for all the controls lets render() hide them together, and the layout then closes
    // up the space they took.
    controls_ = new QWidget(this);
    auto* bottom = new QHBoxLayout(controls_);
    bottom->setContentsMargins(0, 0, 0, 0);
    stepper_->setParent(controls_);
    badge_->setParent(controls_);
    bottom->addWidget(stepper_);
    bottom->addWidget(badge_);
    bottom->addStretch();
    auto* remove = new QPushButton(QStringLiteral("Eliminar"), controls_);
    remove->setProperty("variant", "text");
    remove->setFocusPolicy(Qt::NoFocus);
    remove->setMinimumSize(kRowTarget, kRowTarget);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(c.error.name()));
    // The next line moves up under the pointer: a double click removes one.
    markDestructive(remove);
    connect(remove, &QPushButton::clicked, this, [this] {
      if (actions_.onRemove) actions_.onRemove();
    });
    remove_ = remove;
    bottom->addWidget(remove);
    column->addWidget(controls_);
  }
}

void CartItemRow::renderTexts() {
  const CartItemEntity& line = data_.line;
  // The box may have no real width before its first layout, hence the minimum of 80; resizeEvent()
  // shortens the texts again once the width is known.
  const int nameWidth = std::max(80, name_->parentWidget()->width());
  name_->setText(elideLines(nameOf(line), name_->font(), nameWidth, 2));
  name_->setToolTip(nameOf(line));
  subtitle_->setText(QFontMetrics(subtitle_->font()).elidedText(subtitleFor(data_), Qt::ElideRight, nameWidth));
}

void CartItemRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Settles the children first, so that renderTexts() reads the new width of the text box and not
  // the one before the resize.
  if (QLayout* l = layout()) l->activate();
  renderTexts();
}

void CartItemRow::render() {
  const CartItemEntity& line = data_.line;
  renderTexts();
  gross_->setText(formatCLP(line.grossCents()));
  // Both discounts share one label: 200 cents by hand and 300 from promotions are formatted as a
  // single amount of 500 after the minus sign. At zero the label is hidden.
  const int64_t discount = line.manualDiscountCents + line.promoDiscountCents;
  discount_->setVisible(discount > 0);
  discount_->setText(QStringLiteral("-") + formatCLP(discount));
  if (price_) price_->setText(line.weightQty ? weighablePriceLabel(line) : formatCLP(line.unitPriceCents()));
  const bool unit = !line.weightQty;
  stepper_->setVisible(unit);
  badge_->setVisible(!unit);
  quantity_->setText(QString::number(line.quantity));
  // The cast holds because build() puts nothing but a WeightBadge in badge_. The presence of the
  // edit callback is what turns the badge into a button.
  static_cast<WeightBadge*>(badge_)->show(line, static_cast<bool>(actions_.onEditQuantity));
  if (controls_) controls_->setVisible(data_.selected);

  const QColor target = targetBackground();
  if (target != background_ && isVisible()) {
    // Starting from the colour now painted keeps a change in the middle of a fade from jumping.
    fadeFrom_ = background_;
    fadeTo_ = target;
    fade_->start();
  } else if (!isVisible()) {
    // A row not on screen takes its colour at once, so it does not appear halfway through a fade.
    fade_->stop();
    background_ = target;
  }
  update();
}

void CartItemRow::paintEvent(QPaintEvent*) {
  // The resting colour is fully transparent, so the panel's own background shows and there is
  // nothing to fill.
  if (background_.alpha() == 0) return;
  QPainter p(this);
  p.fillRect(rect(), background_);
}

void CartItemRow::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  // The tap counts on release, and only inside the row: dragging off before letting go cancels it.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && actions_.onTap)
    actions_.onTap();
}

}  // namespace morvia
