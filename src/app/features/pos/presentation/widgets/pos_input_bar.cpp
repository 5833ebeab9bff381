/*
 * Holds the selling screen's code entry field and the small painted controls around it. Typed text
 * passes through a filter for line breaks before it goes out as a signal, while text set by the
 * program takes the same filter without the signal. The key cap, the help hint and the payment
 * chip draw themselves, sharing one pair of helpers that measure and paint a cap, so layout and
 * painting agree on its width.
 */
#include "features/pos/presentation/widgets/pos_input_bar.h"

#include "core/theme/app_theme.h"
#include "core/widgets/search_text_field.h"
#include "features/pos/presentation/widgets/pos_icons.h"
#include "features/payments/presentation/widgets/payment_kind_icons.h"

#include <QtCore/QEvent>
#include <QtCore/QRegularExpression>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>

namespace morvia {

namespace {

constexpr int kKeyCapPadX = 6;
constexpr int kKeyCapHeight = 20;
constexpr int kKindChipHeight = 48;

QFont keyCapFont() { return AppTextStyles::labelSmall().withSize(11).withWeight(600).font(); }

int keyCapWidth(const QString& key) {
  // The minimum keeps short keys square: a 6-pixel digit needs 18 and gets 20, while a 12-pixel
  // "F1" gets 24.
  return std::max(kKeyCapHeight, QFontMetrics(keyCapFont()).horizontalAdvance(key) + 2 * kKeyCapPadX);
}

// The cap of `key` at `left`, centred on the height of `area`, in `color` (text at 80 %,
// outline at 50 % of its opacity). Gives its width.
int paintKeyCap(QPainter& p, int left, const QRect& area, const QString& key, const QColor& color) {
  const int width = keyCapWidth(key);
  // The half-pixel shift puts the 1-pixel outline on whole pixels. In an area 48 high starting at
  // 0, the cap runs from 14.5 to 33.5.
  const QRectF cap(left + 0.5, area.top() + (area.height() - kKeyCapHeight) / 2.0 + 0.5, width - 1, kKeyCapHeight - 1);
  QColor outline = color;
  // Both factors multiply the opacity that comes in, so a colour already at 0.5 gives an outline
  // at 0.25 and text at 0.4.
  outline.setAlphaF(color.alphaF() * 0.5);
  QColor text = color;
  text.setAlphaF(color.alphaF() * 0.8);
  p.setPen(QPen(outline, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(cap, 5, 5);
  p.setPen(text);
  p.setFont(keyCapFont());
  p.drawText(cap, Qt::AlignCenter, key);
  return width;
}

// Breaks are dropped without a space in their place: "12\r\n34" becomes "1234". The pattern is
// static, so it is built once.
QString withoutLineBreaks(QString text) {
  static const QRegularExpression breaks(QStringLiteral("[\\r\\n]"));
  return text.remove(breaks);
}

}  // namespace

// ---------------------------------------------------------------- input bar

PosInputBar::PosInputBar(QMargins padding, QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(padding);
  field_ = new SearchTextField(QStringLiteral("Buscar o escanear"), /*autofocus=*/true, this);
  field_->setObjectName(QStringLiteral("PosCodeField"));
  field_->clearButton()->setToolTip(QStringLiteral("Limpiar (Esc)"));
  field_->clearButton()->setAccessibleName(QStringLiteral("Limpiar (Esc)"));
  layout->addWidget(field_);
  // textEdited reports edits by the user and not setText(), so writing the cleaned text back
  // cannot start this handler again.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const QString clean = withoutLineBreaks(text);
    // Rewriting moves the cursor to the end, so it is done only when a break was removed; ordinary
    // typing in the middle of the text keeps its place.
    if (clean != text) setText(clean);
    Q_EMIT changed(clean);
  });
  // The text goes out as it stands and stays in the field; emptying it is left to the receiver,
  // for which clearAndFocus() exists.
  connect(field_, &QLineEdit::returnPressed, this, [this] { Q_EMIT submitted(field_->text()); });
  // The kit's clear button empties the field; only the keyboard goes back to it here.
  connect(field_, &SearchTextField::cleared, this, [this] { field_->setFocus(Qt::OtherFocusReason); });
}

QString PosInputBar::text() const { return field_->text(); }

void PosInputBar::setText(const QString& text) {
  field_->setText(withoutLineBreaks(text));
  field_->setCursorPosition(static_cast<int>(field_->text().size()));
}

void PosInputBar::clearAndFocus() {
  field_->clear();
  field_->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- key cap

PosKeyCap::PosKeyCap(const QString& key, const QColor& color, QWidget* parent)
    : QWidget(parent), key_(key), color_(color) {
  // Clicks pass through to the widget underneath, so a cap laid over a button does not block it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(key);
}

void PosKeyCap::setColor(const QColor& color) {
  color_ = color;
  // The size depends on the key text alone, so a new colour needs a repaint but no new layout.
  update();
}

QSize PosKeyCap::sizeHint() const {
  return {keyCapWidth(key_), kKeyCapHeight};
}

void PosKeyCap::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintKeyCap(p, (width() - keyCapWidth(key_)) / 2, rect(), key_, color_);
}

// ---------------------------------------------------------------- key hint

KeyHint::KeyHint(QWidget* parent) : QAbstractButton(parent) {
  setText(QStringLiteral("Ayuda"));
  // A click must not take the keyboard away from the code field.
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setToolTip(QStringLiteral("Atajos de teclado (F1)"));
  setAccessibleName(QStringLiteral("F1 Ayuda"));
}

QSize KeyHint::sizeHint() const {
  const QFontMetrics metrics(AppTextStyles::labelSmall().font());
  // Cap, gap of 6, text and 4 spare pixels: a 24-pixel cap with a 30-pixel text gives 64.
  // paintEvent() uses the same gap, so the two must change together.
  return {keyCapWidth(QStringLiteral("F1")) + 6 + metrics.horizontalAdvance(text()) + 4, std::max(28, kKeyCapHeight)};
}

void KeyHint::paintEvent(QPaintEvent*) {
  const QColor muted = AppTheme::of(this).colors.onSurfaceVariant;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const int capWidth = paintKeyCap(p, 0, rect(), QStringLiteral("F1"), muted);
  p.setPen(muted);
  p.setFont(AppTextStyles::labelSmall().font());
  p.drawText(QRect(capWidth + 6, 0, width() - capWidth - 6, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---------------------------------------------------------------- kind chip

KindChip::KindChip(PaymentKindEntity kind, std::optional<QString> keyText, bool selected, bool disabled,
                   std::function<void()> onClick, QWidget* parent)
    : QAbstractButton(parent),
      kind_(std::move(kind)),
      keyText_(std::move(keyText)),
      selected_(selected),
      disabled_(disabled),
      onClick_(std::move(onClick)) {
  setText(kind_.label);
  setAccessibleName(kind_.label);
  setFocusPolicy(Qt::NoFocus);
  setCheckable(false);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(onClick_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (keyText_) setToolTip(kind_.label + QStringLiteral(" (") + *keyText_ + QLatin1Char(')'));
  // The action is looked up at the time of the click, so setClickAction() can replace or remove it
  // without a new connection.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (onClick_) onClick_();
  });
}

void KindChip::setSelected(bool selected) {
  selected_ = selected;
  update();
}

// Changes the look only: the button stays enabled, and a click still runs the action if one is
// set. Use setClickAction() with an empty function to make the chip inert.
void KindChip::setDisabledLook(bool disabled) {
  disabled_ = disabled;
  update();
}

void KindChip::setClickAction(std::function<void()> onClick) {
  onClick_ = std::move(onClick);
  setCursor(onClick_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QColor KindChip::contentColor() const {
  const ColorScheme c = AppTheme::of(this).colors;
  // Selected wins over disabled here, in fillColor() and in the outline, so a chip that is both
  // looks selected.
  if (selected_) return c.onPrimary;
  if (disabled_) {
    QColor muted = c.onSurfaceVariant;
    muted.setAlphaF(0.5);
    return muted;
  }
  return c.onSurface;
}

QColor KindChip::fillColor() const {
  const ColorScheme c = AppTheme::of(this).colors;
  if (selected_) return c.primary;
  if (disabled_) return Qt::transparent;
  return c.surface;
}

QSize KindChip::sizeHint() const {
  // Measured at weight 600, the one used when selected, so selecting a chip does not change its
  // hint. A 50-pixel label gives 110, or 138 with a 20-pixel cap.
  const QFontMetrics metrics(AppTextStyles::bodyMedium().withWeight(600).font());
  int width = 16 + 20 + 8 + metrics.horizontalAdvance(kind_.label) + 16;
  if (keyText_) width += 8 + keyCapWidth(*keyText_);
  return {width, kKindChipHeight};
}

// Narrower than most full labels need; the layout may squeeze a chip this far, and paintEvent()
// then shortens the label.
QSize KindChip::minimumSizeHint() const { return {96, kKindChipHeight}; }

void KindChip::paintEvent(QPaintEvent*) {
  const ColorScheme c = AppTheme::of(this).colors;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal radius = box.height() / 2;
  const QColor fill = fillColor();
  QColor outline = selected_ ? c.primary : (disabled_ ? c.outlineVariant : c.outline);
  p.setPen(QPen(outline, 1));
  p.setBrush(fill.alpha() == 0 ? QBrush(Qt::NoBrush) : QBrush(fill));
  p.drawRoundedRect(box, radius, radius);
  // The hover tint is a second layer over the fill, shown only when a click would do something.
  if (!selected_ && !disabled_ && underMouse() && onClick_) {
    p.setPen(Qt::NoPen);
    p.setBrush(c.hoverOverlay);
    p.drawRoundedRect(box, radius, radius);
  }

  const QColor content = contentColor();
  int x = 16;
  const int iconSize = 20;
  p.drawPixmap(x, (height() - iconSize) / 2, paymentKindIconPixmap(kind_.code, content, iconSize));
  x += iconSize + 8;
  int right = width() - 16;
  if (keyText_) {
    // The cap is placed from the right and the label gets what is left. In a chip 200 wide, a
    // 20-pixel cap starts at 164 and the label runs from 44 to 156.
    right -= paintKeyCap(p, right - keyCapWidth(*keyText_), rect(), *keyText_, content) + 8;
  }
  const QFont font = AppTextStyles::bodyMedium().withWeight(selected_ ? 600 : 500).font();
  p.setFont(font);
  p.setPen(content);
  // A very narrow chip can leave less than nothing for the label, so the width stops at 0.
  const QRect textBox(x, 0, std::max(0, right - x), height());
  p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(font).elidedText(kind_.label, Qt::ElideRight, textBox.width()));
}

}  // namespace morvia
