/*
 * Sets a search icon and a clear button inside a line edit, and places and colours them again as
 * the field is shown, resized or restyled. User edits go out as `changed`, while text set from
 * code only shows or hides the button. Clearing sends its two signals itself, in an order the
 * search sheets rely on.
 */
#include "core/widgets/search_text_field.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

namespace morvia {

namespace {
constexpr int kIcon = 20;
constexpr int kEdge = 16;  // from the outline to the icons
}  // namespace

SearchTextField::SearchTextField(const QString& hint, bool autofocus, QWidget* parent)
    : QLineEdit(parent), autofocus_(autofocus) {
  setProperty("search", true);
  setPlaceholderText(hint);
  setAccessibleName(hint.isEmpty() ? QStringLiteral("Buscar") : hint);
  search_ = new QLabel(this);
  search_->setFixedSize(kIcon, kIcon);
  // Lets a click on the icon through to the field.
  search_->setAttribute(Qt::WA_TransparentForMouseEvents);
  clear_ = new QToolButton(this);
  clear_->setObjectName(QStringLiteral("SearchClearButton"));
  clear_->setFixedSize(kIcon + 8, kIcon + 8);
  clear_->setIconSize(QSize(kIcon, kIcon));
  clear_->setAutoRaise(true);
  clear_->setCursor(Qt::ArrowCursor);
  // Clicking the button leaves the keyboard in the field, ready for new text.
  clear_->setFocusPolicy(Qt::NoFocus);
  clear_->setToolTip(QStringLiteral("Limpiar"));
  clear_->setAccessibleName(QStringLiteral("Limpiar"));
  clear_->setVisible(false);
  paintIcons();
  // textChanged also fires for text set from code, which the button must follow; textEdited,
  // below, fires for user edits alone.
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { clear_->setVisible(!text.isEmpty()); });
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { Q_EMIT changed(text); });
  connect(clear_, &QToolButton::clicked, this, &SearchTextField::clearSearch);
}

void SearchTextField::clearSearch() {
  clear();
  // clear() raises no textEdited, so `changed` is sent by hand. It goes before `cleared`, whose
  // immediate search cancels the one `changed` has just scheduled.
  Q_EMIT changed(QString());
  Q_EMIT cleared();
}

void SearchTextField::paintIcons() {
  const QColor muted = AppTheme::of(this).colors.onSurfaceVariant;
  search_->setPixmap(iconPixmap(AppIcon::search, muted, kIcon, devicePixelRatioF()));
  clear_->setIcon(appIcon(AppIcon::close, muted, kIcon));
}

void SearchTextField::placeIcons() {
  // The style sheet's padding already keeps 20 on each side; the icons take that room.
  setTextMargins(kIcon + 4, 0, kIcon + 4, 0);
  search_->move(kEdge, (height() - kIcon) / 2);
  // The button is 4 wider than its icon on each side, and the + 4 makes up for that. In a field
  // 300 wide it starts at 260, its icon ends at 284 and 16 remain.
  clear_->move(width() - kEdge - clear_->width() + 4, (height() - clear_->height()) / 2);
}

void SearchTextField::showEvent(QShowEvent* event) {
  QLineEdit::showEvent(event);
  placeIcons();
  if (autofocus_ && !focusedOnce_) {
    focusedOnce_ = true;
    // Waits for the event loop so that showing finishes first. Later shows do not take the focus
    // again.
    QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
  }
}

void SearchTextField::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  placeIcons();
}

void SearchTextField::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  // The icons are drawn in a fixed colour, so a theme change has to redraw them.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) paintIcons();
}

}  // namespace morvia
