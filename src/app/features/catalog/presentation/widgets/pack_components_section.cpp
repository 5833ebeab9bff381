/*
 * Edits the products and quantities that make up a pack, and works out each row's price and cost.
 * User input does not change rows_ directly: add, remove and setQuantity pass a changed copy to
 * changed_, and the section shows it once setRows is called with it. setRows either rebuilds the
 * cards through render or refreshes the quantities in place. Card i in cards_ stands for row i in
 * rows_, and the handlers rely on that match. After a rebuild, render also puts the keyboard focus
 * and the Tab order back.
 */
#include "features/catalog/presentation/widgets/pack_components_section.h"
#include "core/utils/number_text.h"

#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/utils/peso_input.h"
#include "core/widgets/number_field.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/initial_focus.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace morvia {

namespace {

QLabel* text(const QString& t, const TextStyle& style, const QColor& color, const char* name, QWidget* parent) {
  auto* l = new QLabel(t, parent);
  l->setObjectName(QString::fromLatin1(name));
  // Product names and units pass through here; plain text keeps any markup in them from being
  // interpreted.
  l->setTextFormat(Qt::PlainText);
  applyTextStyle(l, style);
  l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
  return l;
}

QString quantityText(double q) { return decimalCommaText(q); }

}  // namespace

std::optional<double> parseQuantity(const QString& raw) {
  // The quantity field's own rule (NumberField::Kind::Quantity): three decimals at most.
  const auto value = parseDecimalText(raw, 3);
  // Written as "not above 0" so that NaN is refused along with zero and negative numbers.
  if (!value || !(*value > 0)) return std::nullopt;
  return value;
}

// Rounds once, after multiplying, with halves going away from zero: a price of 2545 pesos times
// 1.5 is 3817.5 and gives 3818. An unavailable row counts as 0.
int64_t PackRow::subtotalPesos() const {
  if (!available) return 0;
  // The price the row shows ("$2.545 c/u", whole pesos) times its quantity: the pack's
  // "por separado" is the sum of what its rows read, not of their cents.
  return std::llround(static_cast<double>(centsToPesos(product.unitPriceCents)) * quantity);
}

// A cost below 1 cent counts as unknown and gives no value, so a caller can tell it from a real
// cost of zero. Otherwise the product is rounded to a whole cent: 100050 cents times 0.333 is
// 33316.65 and gives 33317.
std::optional<int64_t> PackRow::costCents() const {
  if (!available || product.costCents < 1) return std::nullopt;
  return std::llround(static_cast<double>(product.costCents) * quantity);
}

// Converts to pesos after multiplying by the quantity, whereas subtotalPesos converts the unit
// price first.
std::optional<int64_t> PackRow::costPesos() const {
  const auto cents = costCents();
  if (!cents) return std::nullopt;
  return centsToPesos(*cents);
}

// Stands in for a component whose product cannot be read. Keeping the id and quantity lets the row
// stay in the pack and be shown or removed; the false flag keeps it out of prices, costs and the
// tax check.
PackRow PackRow::unavailable(const QString& productId, double quantity) {
  PackRow row;
  row.product.id = productId;
  row.product.name = QStringLiteral("Producto no disponible");
  row.quantity = quantity;
  row.available = false;
  return row;
}

// The first available row decides for the whole pack, which holds because add refuses a product
// whose tax status differs from that row's. An empty pack, or one with only unavailable rows,
// counts as not exempt.
bool packIsTaxExempt(const QList<PackRow>& rows) {
  for (const auto& r : rows)
    if (r.available) return r.product.isTaxExempt;
  return false;
}

PackComponentsSection::PackComponentsSection(Pick pick, Changed changed, QWidget* parent)
    : QWidget(parent), pick_(std::move(pick)), changed_(std::move(changed)) {
  setObjectName(QStringLiteral("PackComponentsSection"));
  const AppTheme theme = AppTheme::of(parent ? parent : this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(text(QStringLiteral("Contenido del pack"), AppTextStyles::headerTitle(), theme.colors.onSurface,
                         "PackTitle", this));
  auto* note = text(QStringLiteral("Al vender el pack se descuenta el stock de estos productos."),
                    AppTextStyles::productSub(), theme.colors.onSurfaceVariant, "PackNote", this);
  note->setWordWrap(true);
  column->addWidget(note);
  cards_ = new QVBoxLayout;
  cards_->setSpacing(8);
  column->addLayout(cards_);
  empty_ = text(QStringLiteral("Todavía no agregas productos."), AppTextStyles::bodyMedium(),
                theme.colors.onSurfaceVariant, "PackEmpty", this);
  column->addWidget(empty_);
  add_ = new QPushButton(QStringLiteral("Agregar producto"), this);
  add_->setObjectName(QStringLiteral("AddPackComponent"));
  add_->setProperty("variant", QStringLiteral("outlined"));
  add_->setAutoDefault(false);
  connect(add_, &QPushButton::clicked, this, &PackComponentsSection::add);
  column->addWidget(add_, 0, Qt::AlignLeft);
  error_ = text(QStringLiteral("Un pack debe tener al menos un producto"), AppTextStyles::productSub(),
                theme.colors.error, "PackError", this);
  column->addWidget(error_);
  // Needs cards_, empty_, add_ and error_ to exist, so it stays at the end.
  render();
}

// Compares ids position by position, so a reordered list counts as a different one and is rebuilt.
// The in-place path matters while typing: each valid keystroke in a quantity field can come back
// here through changed_, and a rebuild would replace the field being typed in.
void PackComponentsSection::setRows(const QList<PackRow>& rows) {
  bool sameProducts = rows.size() == rows_.size();
  for (int i = 0; sameProducts && i < rows.size(); ++i) sameProducts = rows[i].product.id == rows_[i].product.id;
  rows_ = rows;
  if (!sameProducts || cards_->count() != rows_.size()) {
    render();
    return;
  }
  // Only quantities changed: a weighed component's field keeps its text and focus.
  for (int i = 0; i < rows_.size(); ++i) {
    auto* card = rowCard(i);
    // Only cards with plus and minus buttons have this label. A weighed product's card has none,
    // so the lookup gives null and its field is left alone.
    if (auto* count = card->findChild<QLabel*>(QStringLiteral("PackQuantity")))
      count->setText(quantityText(rows_[i].quantity));
    if (auto* minus = card->findChild<QToolButton*>(QStringLiteral("PackMinus")))
      minus->setEnabled(editable_ && rows_[i].quantity > 1);
  }
}

void PackComponentsSection::setShowErrors(bool show) {
  showErrors_ = show;
  error_->setVisible(showErrors_ && rows_.isEmpty());
}

// Turns the controls off but leaves them in sight, whereas setReadOnly hides the buttons and keeps
// the quantity field readable. Both rebuild every card, as the flags are applied when a card is
// made.
void PackComponentsSection::setEditable(bool enabled) {
  editable_ = enabled;
  render();
}

void PackComponentsSection::setReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  render();
}

// Gives null when no card has that index, since the layout then has no item there.
QWidget* PackComponentsSection::rowCard(int index) const {
  auto* item = cards_->itemAt(index);
  return item ? item->widget() : nullptr;
}

void PackComponentsSection::add() {
  // A product can appear only once in a pack, and the pack cannot contain itself.
  QSet<QString> exclude;
  for (const auto& r : rows_) exclude.insert(r.product.id);
  if (packId_) exclude.insert(*packId_);
  QPointer<PackComponentsSection> self(this);
  // The choice may arrive after the section is gone, hence the guarded pointer. The rows are read
  // when the answer comes, not when the button was pressed, so changes made in between are kept.
  pick_(exclude, [self](std::optional<ProductEntity> chosen) {
    if (!self || !chosen) return;
    bool firstExempt = false;
    bool hasReadable = false;
    // Only the first available row is needed for the tax status. If no row is available there is
    // nothing to compare with, and either kind of product is accepted.
    for (const auto& r : self->rows_)
      if (r.available) {
        firstExempt = r.product.isTaxExempt;
        hasReadable = true;
        break;
      }
    if (hasReadable && chosen->isTaxExempt != firstExempt) {
      const QString name = QStringLiteral("\"") + chosen->name + QStringLiteral("\"");
      SnackBar::show(self, firstExempt ? QStringLiteral("Este pack es de productos exentos de IVA: no puede incluir ") +
                                             name + QStringLiteral(", que es afecto.")
                                       : QStringLiteral("Este pack es de productos afectos de IVA: no puede incluir ") +
                                             name + QStringLiteral(", que es exento."));
      return;
    }
    QList<PackRow> next = self->rows_;
    // A new component starts with quantity 1 and is marked available.
    next.append(PackRow{*chosen, 1, true});
    self->changed_(next);
  });
}

void PackComponentsSection::remove(int index) {
  if (index < 0 || index >= rows_.size()) return;
  QList<PackRow> next = rows_;
  next.removeAt(index);
  changed_(next);
}

// Ignores an index out of range and any quantity that is not above 0, NaN included, so no call
// from here reports an invalid row. Taking a product out is left to remove.
void PackComponentsSection::setQuantity(int index, double quantity) {
  if (index < 0 || index >= rows_.size() || !(quantity > 0)) return;
  QList<PackRow> next = rows_;
  next[index].quantity = quantity;
  changed_(next);
}

// Collects the card's direct children that can take focus, in the order render made them: minus,
// plus and remove, or the quantity field and remove. Labels take no focus and drop out. Both the
// Tab order and the return of focus use this list.
QList<QWidget*> PackComponentsSection::rowControls(int index) const {
  QList<QWidget*> controls;
  if (QWidget* card = rowCard(index))
    for (auto* w : card->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (w->focusPolicy() != Qt::NoFocus) controls.append(w);
  return controls;
}

void PackComponentsSection::render() {
  // The keyboard may be on a control of a card about to go (the "Quitar" just pressed):
  // it moves to the same control of the row that takes that place, or of the last row,
  // or to "Agregar producto" once no row is left.
  int focusRow = -1;
  QString focusName;
  if (QWidget* focused = window()->focusWidget())
    for (int i = 0; i < cards_->count(); ++i)
      if (rowCard(i)->isAncestorOf(focused)) {
        focusRow = i;
        focusName = focused->objectName();
        // Focus is parked here before the cards are hidden; otherwise Qt would pass it on to some
        // other widget when the focused one disappears.
        add_->setFocus(Qt::OtherFocusReason);
      }
  // takeAt hands over the layout item but not its widget, so each is disposed of separately. The
  // card is deleted later because render can be running inside a click handler of one of its own
  // buttons; hiding it first keeps it from showing beside the new cards.
  while (auto* item = cards_->takeAt(0)) {
    if (auto* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  const AppTheme theme = AppTheme::of(this);
  for (int i = 0; i < rows_.size(); ++i) {
    const PackRow& row = rows_[i];
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("PackRowCard"));
    card->setProperty("card", true);
    // On the dark dialog a card has the dialog's own colour: the edge of the fields marks
    // each row instead.
    card->setStyleSheet(
        QStringLiteral("QFrame#PackRowCard { border: 1px solid %1; }").arg(theme.textFieldBorder().name()));
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(12, 8, 8, 8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = text(row.product.name, AppTextStyles::productName(),
                      row.available ? theme.colors.onSurface : theme.colors.error, "PackRowName", card);
    // The label's own width is ignored, so a long name cannot force the form wider. It takes
    // whatever the row leaves it.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(name);
    // An unavailable product has no price to show, so its id takes that place and tells such rows
    // apart.
    const QString price = row.available
                              ? row.product.sku + QStringLiteral("  ·  ") + formatCLP(row.product.unitPriceCents) +
                                    (row.product.isWeighable() ? QStringLiteral(" por ") + row.product.priceUnit
                                                               : QStringLiteral(" c/u"))
                              : row.product.id;
    auto* sub = text(price, AppTextStyles::productSub(), theme.colors.onSurfaceVariant, "PackRowSub", card);
    sub->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(sub);
    line->addLayout(texts, 1);
    if (row.product.isWeighable()) {
      auto* field = new QLineEdit(card);
      field->setObjectName(QStringLiteral("PackQuantityField"));
      field->setFixedWidth(96);
      field->setAlignment(Qt::AlignRight);
      field->setEnabled(editable_);
      field->setReadOnly(readOnly_);
      new NumberField(field, NumberField::Kind::Quantity, QString(), QStringLiteral("Cantidad inválida"));
      // Set before textChanged is connected below, so filling in the field is not reported as an
      // edit.
      field->setText(NumberField::displayText(row.quantity, 3));
      // What cannot be read, or is not above 0, keeps the row's last quantity and says so
      // under the product instead of passing for a quantity.
      auto* fieldError = text(QStringLiteral("Cantidad inválida"), AppTextStyles::productSub(), theme.colors.error,
                              "PackQuantityError", card);
      fieldError->hide();
      texts->addWidget(fieldError);
      // The captured index stays right because a change in which products are listed, or in their
      // order, rebuilds the cards and these handlers with them.
      connect(field, &QLineEdit::textChanged, this, [this, i, fieldError](const QString& t) {
        const auto q = parseQuantity(t);
        fieldError->setVisible(!q);
        if (q) setQuantity(i, *q);
      });
      line->addWidget(field);
      line->addWidget(text(row.product.priceUnit, AppTextStyles::productSub(), theme.colors.onSurfaceVariant,
                           "PackQuantityUnit", card));
    } else {
      auto* minus = new QToolButton(card);
      minus->setObjectName(QStringLiteral("PackMinus"));
      minus->setText(QStringLiteral("−"));
      minus->setToolTip(QStringLiteral("Menos"));
      minus->setEnabled(editable_ && row.quantity > 1);
      auto* count = text(quantityText(row.quantity), AppTextStyles::productName().tabular(), theme.colors.onSurface,
                         "PackQuantity", card);
      count->setMinimumWidth(28);
      count->setAlignment(Qt::AlignCenter);
      auto* plus = new QToolButton(card);
      plus->setObjectName(QStringLiteral("PackPlus"));
      plus->setText(QStringLiteral("+"));
      plus->setToolTip(QStringLiteral("Más"));
      plus->setEnabled(editable_);
      connect(minus, &QToolButton::clicked, this, [this, i] {
        // Reads the quantity from rows_ at the time of the click instead of capturing it, because
        // setRows can change quantities without rebuilding the card. From 2 this goes to 1, and
        // there it stops.
        if (rows_[i].quantity > 1) setQuantity(i, rows_[i].quantity - 1);
      });
      connect(plus, &QToolButton::clicked, this, [this, i] { setQuantity(i, rows_[i].quantity + 1); });
      minus->setVisible(!readOnly_);
      plus->setVisible(!readOnly_);
      line->addWidget(minus);
      line->addWidget(count);
      line->addWidget(plus);
    }
    auto* removeButton = new QToolButton(card);
    removeButton->setObjectName(QStringLiteral("PackRemove"));
    removeButton->setText(QStringLiteral("✕"));
    removeButton->setToolTip(QStringLiteral("Quitar"));
    markDestructive(removeButton);
    removeButton->setEnabled(editable_);
    removeButton->setVisible(!readOnly_);
    connect(removeButton, &QToolButton::clicked, this, [this, i] { remove(i); });
    line->addWidget(removeButton);
    cards_->addWidget(card);
  }
  empty_->setVisible(rows_.isEmpty());
  add_->setEnabled(editable_);
  add_->setVisible(!readOnly_);
  error_->setVisible(showErrors_ && rows_.isEmpty());
  // Must follow the loop, since it reads the finished cards from the layout.
  placeInTabOrder();
  if (focusRow >= 0) {
    QWidget* target = add_;
    if (!rows_.isEmpty()) {
      // The index is limited to the last row. With three rows, removing the middle one (focusRow
      // 1) lands on the former third; removing the third (focusRow 2, two rows left) gives min(2,
      // 1) = 1, the new last row.
      const QList<QWidget*> controls = rowControls(std::min(focusRow, static_cast<int>(rows_.size()) - 1));
      // The first enabled control is taken as a fallback, and a later one with the old control's
      // name replaces it. If minus had the focus but the row's quantity is now 1, minus is
      // disabled and plus gets it.
      for (QWidget* c : controls)
        if (c->isEnabled() && (target == add_ || c->objectName() == focusName)) target = c;
    }
    target->setFocus(Qt::OtherFocusReason);
  }
}

void PackComponentsSection::placeInTabOrder() {
  // Controls made after the form was built join the end of the window's Tab chain, behind
  // the form's own button. Put them back in reading order: after whatever takes the
  // keyboard before this section, each row's controls in turn, then "Agregar producto".
  QWidget* before = add_->previousInFocusChain();
  // Walks backwards past this section's own widgets and those that take no focus. The focus chain
  // is a ring, so coming round to add_ means nothing outside the section qualifies; the counter
  // puts a limit on the walk.
  for (int guard = 0; before && before != add_ && guard < 10000; ++guard) {
    if (before->focusPolicy() != Qt::NoFocus && !isAncestorOf(before)) break;
    before = before->previousInFocusChain();
  }
  QList<QWidget*> chain;
  // With no such widget outside, the chain simply starts at the first row's controls.
  if (before && before != add_) chain.append(before);
  for (int i = 0; i < cards_->count(); ++i) chain.append(rowControls(i));
  chain.append(add_);
  // setTabOrder links one pair at a time, so the pairs must go front to back, each starting where
  // the last one ended: before to minus, minus to plus, plus to remove, and so on to add_.
  for (int i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

}  // namespace morvia
