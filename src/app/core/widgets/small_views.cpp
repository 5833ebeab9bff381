/*
 * Builds the shared pieces of list pages as plain Qt widgets whose behaviour comes from event
 * filters and signal connections. FabAnchor and DesktopVisibility are helper objects parented to
 * the button they steer, so they end with it and nobody has to keep a pointer to them.
 * ListPrimaryAction makes two buttons from one description, and placePageBar puts both in place,
 * with the window's width deciding which one shows. FilterChipBar feeds wheel, resize and scroll
 * range changes into placeFades, which reads the scroll bar to decide which edges fade.
 * DesktopConstrained lays out its content by hand, so its size hints and resizeEvent must agree on
 * the same width limit.
 */
#include "core/widgets/small_views.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_shell/app_shell_page_bar.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace morvia {

namespace {

// Keeps a floating button 16 from the bottom-right corner of the widget it floats on.
class FabAnchor : public QObject {
 public:
  FabAnchor(QPushButton* button, QWidget* host) : QObject(button), button_(button), host_(host) {
    host->installEventFilter(this);
    place();
  }
  // Returns false so that the host still handles its own resize.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == host_ && event->type() == QEvent::Resize) place();
    return false;
  }
  void place() {
    // The size has to be settled first, since the position is counted back from the host's far
    // corner: a 120 by 48 button on a 400 by 600 host goes to x 264, y 536.
    button_->adjustSize();
    button_->move(host_->width() - 16 - button_->width(), host_->height() - 16 - button_->height());
    button_->raise();
  }

 private:
  QPushButton* button_;
  QWidget* host_;
};

// Shows `target` only while the layout of `context`'s window is the wanted one (desktop
// or not), following the window's width as it changes. The window is looked up again
// whenever the context is shown or moved, since a page is built before it is placed.
class DesktopVisibility : public QObject {
 public:
  DesktopVisibility(QWidget* target, QWidget* context, bool wantDesktop)
      : QObject(target), target_(target), context_(context), wantDesktop_(wantDesktop) {
    context->installEventFilter(this);
    follow();
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto type = event->type();
    if (watched == context_ && (type == QEvent::Show || type == QEvent::ParentChange || type == QEvent::Resize))
      follow();
    else if (watched == window_ && type == QEvent::Resize)
      apply();
    return false;
  }

 private:
  void follow() {
    if (!context_) return;
    QWidget* window = context_->window();
    if (window != window_) {
      if (window_) window_->removeEventFilter(this);
      window_ = window;
      if (window_ && window_ != context_) window_->installEventFilter(this);
    }
    apply();
  }
  void apply() {
    if (!context_ || !target_) return;
    const bool show = ListPrimaryAction::isDesktop(context_) == wantDesktop_;
    // The first test skips a call that would change nothing. The second makes sure that setVisible
    // runs at least once: a widget that merely starts out hidden can still be shown by a layout it
    // is added to, while one hidden by a call stays hidden.
    if (target_->isHidden() == show || !target_->testAttribute(Qt::WA_WState_ExplicitShowHide)) target_->setVisible(show);
  }

  QPointer<QWidget> target_;
  QPointer<QWidget> context_;
  QPointer<QWidget> window_;
  bool wantDesktop_;
};

}  // namespace

QLabel* makeCardBadge(std::function<QPixmap(const QColor& colour, int size, qreal ratio)> icon, QWidget* parent) {
  auto* badge = new QLabel(parent);
  badge->setFixedSize(40, 40);
  badge->setAlignment(Qt::AlignCenter);
  // Reads the theme and the pixel ratio on each run instead of capturing them, so the same
  // function serves the first drawing and later theme changes. It owns `icon`, which therefore
  // outlives this call.
  const auto paint = [badge, icon = std::move(icon)] {
    const AppTheme theme = AppTheme::of(badge);
    badge->setPixmap(icon(theme.colors.onPrimaryContainer, 22, badge->devicePixelRatioF()));
    badge->setStyleSheet(QStringLiteral("QLabel { background-color: %1; border-radius: 10px; }")
                             .arg(theme.colors.primaryContainer.name()));
  };
  paint();
  redrawOnThemeChange(badge, paint);
  return badge;
}

QLabel* makeInactivePill(QWidget* parent) {
  auto* pill = new QLabel(QStringLiteral("INACTIVO"), parent);
  setThemedTextColor(
      pill, [](const AppTheme& theme) { return theme.colors.onErrorContainer; },
      [](const AppTheme& theme) { return theme.colors.errorContainer; },
      QStringLiteral("border-radius: 6px; padding: 1px 6px; font-size: 11px; font-weight: 700;"));
  return pill;
}

QPushButton* makeFilterChip(const QString& label, bool checked, QWidget* parent) {
  auto* chip = new QPushButton(label, parent);
  chip->setProperty("chip", true);
  chip->setCheckable(true);
  chip->setChecked(checked);
  // In a dialog a push button is auto-default, and Enter in a field could then press the chip.
  chip->setAutoDefault(false);
  chip->setCursor(Qt::PointingHandCursor);
  return chip;
}

namespace {

// The background showing through from `edge`'s side, fading out towards the row.
class ChipRowFade : public QWidget {
 public:
  ChipRowFade(bool atEnd, QWidget* parent) : QWidget(parent), atEnd_(atEnd) {
    setObjectName(atEnd ? QStringLiteral("ChipRowFadeEnd") : QStringLiteral("ChipRowFadeStart"));
    // The fade lies over the chips, so clicks and wheel turns must pass through it to what is
    // below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // The colour behind the row: the first ancestor that paints a background, else the
    // window's.
    QColor behind = palette().color(QPalette::Window);
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget()) {
      if (w->autoFillBackground() || w->isWindow()) {
        behind = w->palette().color(w->backgroundRole());
        break;
      }
    }
    // The same colour at zero alpha, so the gradient changes only in opacity and not in hue.
    QColor clear = behind;
    clear.setAlpha(0);
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), 0));
    // The opaque side is the outer edge: the right one for the end fade, the left one for the
    // start fade.
    gradient.setColorAt(0, atEnd_ ? clear : behind);
    gradient.setColorAt(1, atEnd_ ? behind : clear);
    QPainter(this).fillRect(rect(), gradient);
  }

 private:
  bool atEnd_;
};

}  // namespace

FilterChipBar::FilterChipBar(const QList<QWidget*>& chips, QWidget* trailing, QMargins padding, QWidget* parent)
    : QWidget(parent) {
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(padding);
  outer->setSpacing(8);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  auto* row = new QWidget(scroll_);
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(8);
  int height = 0;
  for (QWidget* chip : chips) {
    rowLayout->addWidget(chip);
    height = std::max(height, chip->sizeHint().height());
  }
  // Takes up the spare room, so a few chips in a wide window stay together at the start.
  rowLayout->addStretch(1);
  scroll_->setWidget(row);
  // The tallest chip sets the height, but never below 32: chips of 28 and 36 give 36, while chips
  // of 28 alone, or no chips, give 32.
  chipsHeight_ = std::max(height, 32);
  scroll_->setFixedHeight(chipsHeight_);
  // Three objects are watched for different events: the viewport for the wheel, the scroll bar for
  // being shown or hidden, and the area itself for its size.
  scroll_->viewport()->installEventFilter(this);
  scroll_->horizontalScrollBar()->installEventFilter(this);
  scroll_->installEventFilter(this);
  // Children of the scroll area and not of the row, so they stay at the edges while the chips move
  // beneath them.
  startFade_ = new ChipRowFade(false, scroll_);
  endFade_ = new ChipRowFade(true, scroll_);
  QScrollBar* bar = scroll_->horizontalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this, &FilterChipBar::placeFades);
  // The range changes when the chips or the room for them change, even if the value stays the
  // same, and the end fade depends on the maximum.
  connect(bar, &QScrollBar::rangeChanged, this, &FilterChipBar::placeFades);
  outer->addWidget(scroll_, 1);
  if (trailing) outer->addWidget(trailing, 0, Qt::AlignVCenter);
}

bool FilterChipBar::eventFilter(QObject* watched, QEvent* event) {
  // The bar takes its room below the chips rather than from them.
  if (watched == scroll_->horizontalScrollBar() && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
    const int bar = event->type() == QEvent::Show ? scroll_->horizontalScrollBar()->sizeHint().height() : 0;
    // Counted from the stored chip height each time, so repeated showing does not add up: with
    // chips of 36 and a bar of 10 the area is 46, and 36 again once the bar hides.
    scroll_->setFixedHeight(chipsHeight_ + bar);
  }
  if (watched == scroll_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) placeFades();
  if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    const QPoint delta = wheel->angleDelta();
    QScrollBar* bar = scroll_->horizontalScrollBar();
    // A sideways delta wins over a vertical one. A usual wheel notch is 120, so turning down one
    // notch (-120) moves the row 60 pixels towards its end; setValue keeps the result within the
    // range.
    bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()) / 2);
    // Consumed even when the row is already at its end, so the wheel over the chips does not
    // scroll the page around them.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void FilterChipBar::placeFades() {
  // Over the chips' own height, never over the scroll bar below them.
  const QRect chips = scroll_->viewport()->geometry();
  // At most a quarter of the view for each fade, so the two cannot cover a narrow row: a view of
  // 400 gets 32, one of 100 gets 25.
  const int width = std::min(kFadeWidth, chips.width() / 4);
  const QScrollBar* bar = scroll_->horizontalScrollBar();
  startFade_->setGeometry(chips.left(), chips.top(), width, chips.height());
  // QRect::right() is the last pixel inside the rectangle, hence the 1: a view of 400 starting at
  // 0 puts a fade of 32 at x 368.
  endFade_->setGeometry(chips.right() + 1 - width, chips.top(), width, chips.height());
  // When all chips fit, minimum and maximum are equal and both fades hide.
  startFade_->setVisible(bar->value() > bar->minimum());
  endFade_->setVisible(bar->value() < bar->maximum());
  startFade_->raise();
  endFade_->raise();
}

// Measures the whole window, not the page. A width of exactly 1024 is not desktop, and neither is
// a null context.
bool ListPrimaryAction::isDesktop(const QWidget* context) {
  return context && context->window()->width() > kDesktopAbove;
}

int ListPrimaryAction::listBottomPadding(const QWidget* context) { return isDesktop(context) ? 16 : 88; }

QPushButton* ListPrimaryAction::fab(QWidget* context) const {
  auto* button = new QPushButton(label, context);
  button->setProperty("fab", true);
  setThemedIcon(button, icon, [](const AppTheme& theme) { return theme.colors.onPrimaryContainer; }, 24);
  button->setIconSize(QSize(24, 24));
  button->setAutoDefault(false);
  button->setCursor(Qt::PointingHandCursor);
  // The callback is copied into the connection, so the button keeps working after this
  // ListPrimaryAction is gone; an empty one makes the click do nothing.
  QObject::connect(button, &QPushButton::clicked, button, [fn = onPressed] {
    if (fn) fn();
  });
  new FabAnchor(button, context);
  button->show();
  // Must come after show(), which would otherwise bring the button back on a desktop-wide window.
  new DesktopVisibility(button, context, false);
  return button;
}

AppShellPageBar* ListPrimaryAction::placePageBar(AppRouter& router, const QString& title, QVBoxLayout* column,
                                                QPointer<QPushButton>& fab, QWidget* page,
                                                const QList<QWidget*>& before) const {
  auto* bar = new AppShellPageBar(router, title, before + appBarActions(page), page);
  // `column` must already hold an item. replaceWidget hands back the old layout item without
  // deleting it or its widget, so both are deleted here.
  if (QLayoutItem* old = column->replaceWidget(column->itemAt(0)->widget(), bar)) {
    delete old->widget();
    delete old;
  }
  // Deleted later, not at once, so a click of the old button that is still being handled can
  // finish.
  if (fab) fab->deleteLater();
  fab = this->fab(page);
  return bar;
}

QList<QWidget*> ListPrimaryAction::appBarActions(QWidget* context) const {
  auto* button = new QPushButton(label, context);
  button->setProperty("variant", QStringLiteral("filled"));
  setThemedIcon(button, icon, [](const AppTheme& theme) { return theme.colors.onPrimary; }, 20);
  button->setAutoDefault(false);
  button->setCursor(Qt::PointingHandCursor);
  QObject::connect(button, &QPushButton::clicked, button, [fn = onPressed] {
    if (fn) fn();
  });
  // The bar's own end inset is the page inset, as for its other actions.
  new DesktopVisibility(button, context, true);
  return {button};
}

SectionLabel::SectionLabel(const QString& text, bool divider, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  label_ = new QLabel(text, this);
  label_->setTextFormat(Qt::PlainText);
  label_->setFont(AppTextStyles::sectionLabel().font());
  label_->setProperty("muted", true);  // the theme's muted colour, in both modes
  row->addWidget(label_);
  if (divider) {
    divider_ = new QFrame(this);
    divider_->setProperty("divider", true);
    divider_->setFixedHeight(1);
    row->addWidget(divider_, 1, Qt::AlignVCenter);
  } else {
    row->addStretch(1);
  }
}

DesktopConstrained::DesktopConstrained(QWidget* content, int maxWidth, QWidget* parent)
    : QWidget(parent), content_(content), maxWidth_(maxWidth) {
  // Takes ownership of the content, which must not be null: the size methods use it unchecked.
  content_->setParent(this);
  // A scroll area reads height-for-width from the size policy of a widget without a layout.
  QSizePolicy policy = sizePolicy();
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

bool DesktopConstrained::event(QEvent* event) {
  // Without a layout of its own this widget hears of its content's new size hints only
  // as a layout request; passing it on lets a scroll area holding it grow (and scroll)
  // when the content grows after it was shown.
  if (event->type() == QEvent::LayoutRequest) updateGeometry();
  return QWidget::event(event);
}

QSize DesktopConstrained::sizeHint() const {
  const QSize hint = content_->sizeHint();
  return {std::min(hint.width(), maxWidth_), hint.height()};
}

QSize DesktopConstrained::minimumSizeHint() const { return content_->minimumSizeHint(); }

bool DesktopConstrained::hasHeightForWidth() const { return content_->hasHeightForWidth(); }

int DesktopConstrained::heightForWidth(int width) const {
  // Asks for the height at the width resizeEvent will really give: offered 1300 with a limit of
  // 1100, it asks for 1100, since wrapped text needs more height there. -1 is Qt's answer for no
  // such dependence.
  return content_->hasHeightForWidth() ? content_->heightForWidth(std::min(width, maxWidth_)) : -1;
}

void DesktopConstrained::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int width = std::min(this->width(), maxWidth_);
  // Centred from the top at full height: a width of 1300 leaves 100 on each side of 1100, while a
  // width of 800 is filled from x 0.
  content_->setGeometry((this->width() - width) / 2, 0, width, height());
}

}  // namespace morvia
