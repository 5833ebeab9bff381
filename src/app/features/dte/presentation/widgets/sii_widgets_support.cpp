/*
 * Builds the plain widgets shared by the tax-authority screens and their modals, and empties
 * layouts that are drawn again. The make functions create a widget under the given parent and set
 * its font, properties and margins, but connect no clicks; the caller does that. Icons start as
 * SVG fragments that are painted into pixmaps in a requested colour. The card body is used in a
 * cycle: clear it, then add rows, a spinner or a failure with its retry button. Clearing defers
 * deletion, so a button may start the redraw that removes it.
 */
#include "features/dte/presentation/widgets/sii_widgets_support.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// Gives the shapes alone, without an enclosing svg element, for lineIconPixmap to draw. A new icon
// needs its enumerator in the header and its case here.
const char* siiIconBody(SiiIcon icon) {
  switch (icon) {
    case SiiIcon::upload: return R"(<path d="M12 15.5V4M7 8.5L12 3.5L17 8.5M4.5 15v4.5h15V15"/>)";
    case SiiIcon::block: return R"(<circle cx="12" cy="12" r="8.5"/><path d="M6 6L18 18"/>)";
    case SiiIcon::document:
      return R"(<path d="M6 3.5h8l4.5 4.5v12.5H6Z"/><path d="M14 3.5V8h4.5M9 12.5h6M9 16h6"/>)";
    case SiiIcon::folder: return R"(<path d="M3 6.5a1 1 0 0 1 1-1h5l2 2.2h9a1 1 0 0 1 1 1V18.5a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1Z"/>)";
    case SiiIcon::lock: return R"(<rect x="5" y="10.5" width="14" height="10" rx="1.5"/><path d="M8 10.5V7.5a4 4 0 0 1 8 0v3"/>)";
    case SiiIcon::eye:
      return R"(<path d="M2.5 12s3.5-6.5 9.5-6.5 9.5 6.5 9.5 6.5-3.5 6.5-9.5 6.5S2.5 12 2.5 12Z"/><circle cx="12" cy="12" r="3"/>)";
    case SiiIcon::eyeOff:
      return R"(<path d="M2.5 12s3.5-6.5 9.5-6.5 9.5 6.5 9.5 6.5-3.5 6.5-9.5 6.5S2.5 12 2.5 12Z"/><circle cx="12" cy="12" r="3"/><path d="M4 4L20 20"/>)";
    case SiiIcon::tag: return R"(<path d="M3.5 12.2V4.5a1 1 0 0 1 1-1h7.7L20.6 12a1.4 1.4 0 0 1 0 2l-6.6 6.6a1.4 1.4 0 0 1-2 0Z"/><circle cx="8" cy="8" r="1.4"/>)";
    case SiiIcon::ticket:
      return R"(<path d="M3.5 7.5a1 1 0 0 1 1-1h15a1 1 0 0 1 1 1V10a2 2 0 0 0 0 4v2.5a1 1 0 0 1-1 1h-15a1 1 0 0 1-1-1V14a2 2 0 0 0 0-4Z"/><path d="M14 7v10"/>)";
    case SiiIcon::calendar: return R"(<rect x="3.5" y="5" width="17" height="15.5" rx="1.5"/><path d="M3.5 10h17M8 3v4M16 3v4"/>)";
    case SiiIcon::check: return R"(<circle cx="12" cy="12" r="9"/><path d="M7.5 12.3l3 3 6-6.3"/>)";
  }
  // Reached by a value with no case above: the icon then has an empty body.
  return "";
}

}  // namespace

QPixmap siiIconPixmap(SiiIcon icon, const QColor& color, int size, qreal devicePixelRatio) {
  return lineIconPixmap(QString::fromLatin1(siiIconBody(icon)), color, size, devicePixelRatio, 1.8);
}

// The caller adds its rows through `column`, which may be null when it doesn't need the layout.
// The margins are 24 at the sides and 20 above and below.
QFrame* makeSiiCard(QWidget* parent, QVBoxLayout** column) {
  auto* card = new QFrame(parent);
  card->setProperty("card", true);
  auto* v = new QVBoxLayout(card);
  v->setContentsMargins(24, 20, 24, 20);
  v->setSpacing(12);
  if (column) *column = v;
  return card;
}

// Plain text keeps a name or message containing "<" from being read as markup. `muted` wins over
// the style's own colour: the palette is then left alone and the "muted" property marks the label
// for styling.
QLabel* makeSiiLabel(const QString& text, const TextStyle& style, QWidget* parent, bool muted) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(style.font());
  if (muted) label->setProperty("muted", true);
  if (style.color && !muted) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, *style.color);
    label->setPalette(p);
  }
  return label;
}

QColor siiErrorColor(const QWidget* context) { return AppTheme::of(context).colors.error; }

QLabel* makeSiiErrorLine(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setProperty("role", "error");
  label->setFont(AppTextStyles::labelSmall().font());
  label->hide();
  return label;
}

// No text and an empty text both hide the line, so it takes no room in its layout.
void setSiiErrorLine(QLabel* label, const std::optional<QString>& text) {
  label->setText(text.value_or(QString()));
  label->setVisible(text && !text->isEmpty());
}

// The spinner is a child placed by hand, outside any layout, so setBusy and resizeEvent both have
// to position it.
SiiBusyButton::SiiBusyButton(const QString& text, const QString& busyText, const char* variant, QWidget* parent)
    : QPushButton(text, parent), text_(text), busyText_(busyText) {
  setProperty("variant", variant);
  setAutoDefault(false);
  setCursor(Qt::PointingHandCursor);
  spinner_ = new BusyIndicator(16, 2, this);
  spinner_->setFixedSize(16, 16);
  spinner_->hide();
}

// The icon is kept even while busy, and setBusy(false) puts it on; setting it at once would draw
// it under the spinner.
void SiiBusyButton::setIdleIcon(SiiIcon icon, const QColor& color) {
  icon_ = QIcon(siiIconPixmap(icon, color, 18, devicePixelRatioF()));
  if (!busy_) setIcon(icon_);
}

void SiiBusyButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  // Centres the spinner vertically: in a button 36 high it sits at (36 - 16) / 2 = 10.
  spinner_->move(14, (height() - spinner_->height()) / 2);
}

// Going idle restores the text given to the constructor, so a text set from outside in between is
// lost. Disabling the button is what stops a second click during the work.
void SiiBusyButton::setBusy(bool busy) {
  busy_ = busy;
  setEnabled(!busy);
  if (busy) {
    // Room on the left for the spinner, where the icon was.
    setIcon(QIcon());
    // The spinner covers x 14 to 30; the leading spaces push the text away from it.
    setText(QStringLiteral("     ") + busyText_);
    spinner_->move(14, (height() - spinner_->height()) / 2);
    spinner_->show();
  } else {
    spinner_->hide();
    setText(text_);
    setIcon(icon_);
  }
}

}  // namespace morvia

namespace morvia {

// takeAt hands over each item, so it is deleted here. The widgets wait for the event loop, because
// the call may come from a click on one of them; hiding them first keeps old rows from showing
// beside new ones.
void clearSiiLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    // A nested layout is its own item, so the delete below destroys it. Its widgets belong to the
    // parent widget and would stay on screen if they weren't cleared first.
    if (QLayout* inner = item->layout()) clearSiiLayout(inner);
    delete item;
  }
}

QPushButton* makeSiiCloseButton(const QString& objectName, QWidget* owner) {
  auto* close = new QPushButton(owner);
  close->setObjectName(objectName);
  close->setFlat(true);
  close->setIcon(appIcon(AppIcon::close, AppTheme::of(owner).colors.onSurfaceVariant, 20));
  close->setToolTip(QStringLiteral("Cerrar"));
  close->setAccessibleName(QStringLiteral("Cerrar"));
  close->setFixedSize(36, 36);
  // Enter belongs to the dialog's step; inside an overlay (a QDialog) a button would
  // otherwise take it as a click.
  close->setAutoDefault(false);
  return close;
}

// The object name goes into the style sheet as an id selector, which limits the rule to this area
// and its content; it must therefore be a valid selector name, such as "WaitingFacturasScroll".
QScrollArea* makeSiiModalScroll(const QString& objectName, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setObjectName(objectName);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("QScrollArea#%1, QScrollArea#%1 > QWidget > QWidget "
                                       "{ background: transparent; border: none; }")
                            .arg(objectName));
  scroll->viewport()->setAutoFillBackground(false);
  return scroll;
}

// The scroll area takes ownership of `body` and deletes a body it held before.
void holdInSiiModalScroll(QScrollArea* scroll, QWidget* body) {
  scroll->setWidget(body);
  body->setAutoFillBackground(false);  // setWidget fills it; the panel paints
}

QPushButton* addSiiModalHeader(QVBoxLayout* outer, const QString& title, const QString& closeName, QWidget* owner) {
  auto* header = new QHBoxLayout;
  header->setContentsMargins(24, 20, 16, 8);
  header->addWidget(makeSiiLabel(title, AppTextStyles::headerTitle(), owner), 1);
  QPushButton* close = makeSiiCloseButton(closeName, owner);
  header->addWidget(close);
  outer->addLayout(header);
  return close;
}

SiiCardBody::SiiCardBody(QWidget* parent) : QWidget(parent) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(12);
}

void SiiCardBody::clear() { clearSiiLayout(column_); }

// Adds to what the column already holds, so clear() comes first. The single holder widget lets the
// next clear() remove spinner and stretches together.
void SiiCardBody::showLoading() {
  auto* holder = new QWidget(this);
  auto* row = new QHBoxLayout(holder);
  row->addStretch(1);
  row->addWidget(new BusyIndicator(32, 3, holder));
  row->addStretch(1);
  column_->addWidget(holder);
}

void SiiCardBody::showFailure(const QString& message, const QString& name, std::function<void()> retry) {
  auto* line = makeSiiErrorLine(this);
  line->setFont(AppTextStyles::bodyMedium().font());
  line->setObjectName(name + QStringLiteral("Failure"));
  setSiiErrorLine(line, message);
  column_->addWidget(line);
  auto* again = new QPushButton(QStringLiteral("Reintentar"), this);
  again->setObjectName(name + QStringLiteral("Retry"));
  again->setProperty("variant", "text");
  // `retry` must hold a function, since the click calls it unchecked. It may clear this body: the
  // button lives until the event loop runs again.
  connect(again, &QPushButton::clicked, this, std::move(retry));
  column_->addWidget(again, 0, Qt::AlignLeft);
}

}  // namespace morvia
