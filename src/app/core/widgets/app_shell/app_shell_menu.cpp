/*
 * Builds the module menu as a scrolling column of hand-painted rows. The selected row is fixed at
 * construction, so another route needs another menu. Hovering changes a row's target background
 * and an animation moves the painted colour towards it, while a theme change sets the colour
 * directly. A click goes through the question about unsaved changes, then the owner's callback,
 * then the router.
 */
#include "core/widgets/app_shell/app_shell_menu.h"

#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_shell/shell_icons.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/small_views.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {
constexpr int kIconSize = 20;

QColor over(const QColor& overlay, const QColor& base) {
  // An overlay colour with alpha drawn on an opaque base, as one colour.
  const double a = overlay.alphaF();
  // Adding 0.5 rounds, since the cast cuts off the fraction: base 240 under overlay 0 at alpha
  // 0.08 is 220.8 and becomes 221.
  auto mix = [a](int b, int o) { return static_cast<int>(b + (o - b) * a + 0.5); };
  return QColor(mix(base.red(), overlay.red()), mix(base.green(), overlay.green()), mix(base.blue(), overlay.blue()));
}
}  // namespace

// ---- ShellMenuItem ----

ShellMenuItem::ShellMenuItem(const QString& label, const QString& icon, bool selected, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), selected_(selected) {
  setObjectName(QStringLiteral("ShellMenuItem"));
  setText(label);
  setAccessibleName(label);
  setCursor(selected_ ? Qt::ArrowCursor : Qt::PointingHandCursor);
  // A selected row has no action, so Tab skips it and the cursor stays an arrow.
  setFocusPolicy(selected_ ? Qt::NoFocus : Qt::TabFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Starts at the target colour, so a new row appears without a fade.
  background_ = targetBackground();
  // The painted background is a colour of the theme it was taken in.
  redrawOnThemeChange(this, [this] {
    // A running fade would overwrite the new colour at its next step with one mixed from the old
    // theme.
    if (animation_) animation_->stop();
    background_ = targetBackground();
    update();
  });
}

QSize ShellMenuItem::sizeHint() const {
  QFont f = font();
  f.setWeight(selected_ ? QFont::Bold : QFont::Medium);
  return QSize(12 + kIconSize + 12 + QFontMetrics(f).horizontalAdvance(text()) + 16, kHeight);
}

QColor ShellMenuItem::targetBackground() const {
  const AppTheme theme = AppTheme::of(this);
  if (selected_) return theme.colors.primaryContainer;
  if (hovered_) return over(theme.colors.hoverOverlay, theme.colors.surface);
  // The surface colour at alpha 0, not Qt::transparent, which is black at alpha 0: the fade mixes
  // all channels and would pass through darker tones.
  QColor none = theme.colors.surface;
  none.setAlpha(0);
  return none;
}

void ShellMenuItem::animateBackground() {
  const QColor target = targetBackground();
  // A hidden row takes the colour at once, as there is no fade to show.
  if (!isVisible()) {
    background_ = target;
    update();
    return;
  }
  if (!animation_) {
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(kAnimationMs);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      background_ = v.value<QColor>();
      update();
    });
  }
  animation_->stop();
  // Starts from the colour painted now, so a pointer that leaves halfway through the fade reverses
  // it without a jump.
  animation_->setStartValue(background_);
  animation_->setEndValue(target);
  animation_->start();
}

// QAbstractButton asks this before it accepts a mouse press, so refusing here keeps the selected
// row from being clicked.
bool ShellMenuItem::hitButton(const QPoint& pos) const { return !selected_ && rect().contains(pos); }

void ShellMenuItem::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  if (!selected_) animateBackground();
  QAbstractButton::enterEvent(event);
}

void ShellMenuItem::leaveEvent(QEvent* event) {
  hovered_ = false;
  if (!selected_) animateBackground();
  QAbstractButton::leaveEvent(event);
}

void ShellMenuItem::paintEvent(QPaintEvent*) {
  const AppTheme theme = AppTheme::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Leaves 2 px free above and below: a row 44 high gets a pill of 40 with radius 20, and
  // neighbouring pills do not touch.
  const QRectF box = QRectF(rect()).adjusted(0, 2, 0, -2);
  if (background_.alpha() > 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(background_);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  }
  const QColor fg = selected_ ? theme.colors.primary : theme.colors.onSurfaceVariant;
  const qreal dpr = devicePixelRatioF();
  const int iconY = (height() - kIconSize) / 2;
  p.drawPixmap(QPoint(12, iconY), shellIconPixmap(icon_, fg, kIconSize, dpr));
  p.setFont(labelFont());
  p.setPen(fg);
  // The line break makes drawText set two lines, which AlignVCenter centres as one block.
  p.drawText(labelRect(), Qt::AlignVCenter | Qt::AlignLeft, shownLines().join(QLatin1Char('\n')));
  // The row that holds the keyboard shows it: Return opens it.
  if (hasFocus()) {
    p.setPen(QPen(theme.focusRing(), 2));
    p.setBrush(Qt::NoBrush);
    // A 2 px pen covers 1 px on either side of its path, so the inset of 1 keeps the ring's outer
    // edge on the edge of the pill.
    const QRectF ring = box.adjusted(1, 1, -1, -1);
    p.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
  }
}

// Used for measuring in shownLines as well as for painting; with two different fonts a label
// judged to fit could be cut off.
QFont ShellMenuItem::labelFont() const {
  QFont f = font();
  f.setPixelSize(14);
  f.setWeight(selected_ ? QFont::Bold : QFont::Medium);
  return f;
}

// The text starts after 12 of margin, the 20 px icon and a gap of 12, and ends 12 before the edge.
// In the 236 px column, less the 12 px margins on both sides, a row is 212 wide and the label gets
// 156.
QRect ShellMenuItem::labelRect() const { return QRect(12 + kIconSize + 12, 0, width() - (12 + kIconSize + 12) - 12, height()); }

QStringList ShellMenuItem::shownLines() const {
  const QFontMetrics metrics(labelFont());
  const int room = labelRect().width();
  const QString label = text();
  if (metrics.horizontalAdvance(label) <= room) return {label};
  // The longest head of words that fits, then the rest when it fits too.
  const QStringList words = label.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // Tries heads from long to short: "Preferencias del sistema" first splits before "sistema", then
  // before "del". A single word skips the loop and is elided.
  for (qsizetype n = words.size() - 1; n >= 1; --n) {
    const QString first = words.mid(0, n).join(QLatin1Char(' '));
    const QString second = words.mid(n).join(QLatin1Char(' '));
    if (metrics.horizontalAdvance(first) > room) continue;
    // Two lines also need the height: a row of 44 allows a line spacing of up to 20.
    if (metrics.horizontalAdvance(second) <= room && 2 * metrics.lineSpacing() <= height() - 4) return {first, second};
    // The head fits but the pair does not. A shorter head would only make the second line longer,
    // so the search ends and the whole label is elided.
    break;
  }
  return {metrics.elidedText(label, Qt::ElideRight, room)};
}

// ---- AppShellMenu ----

AppShellMenu::AppShellMenu(AppRouter& router, QList<AppShellDestination> destinations, QString currentRoute,
                           QString title, std::function<void()> onNavigate, QString homeLabel, QString homeRoute,
                           QWidget* parent)
    : QScrollArea(parent), router_(router), onNavigate_(std::move(onNavigate)) {
  setObjectName(QStringLiteral("AppShellMenu"));
  // The content follows the width of the viewport, so rows span the column and their labels wrap
  // or elide instead of running out of view.
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QScrollArea#AppShellMenu { background: transparent; }"));

  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("AppShellMenuContent"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(12, 20, 12, 16);
  column->setSpacing(2);

  auto* head = new SectionLabel(title.toUpper(), false, content);
  head->setContentsMargins(12, 0, 0, 8);
  column->addWidget(head);

  // "Inicio" is never the selected entry.
  addItem(column, homeLabel, QStringLiteral("home"), homeRoute, false);

  // Groups in the order of their first entry; entries without a group form one group
  // without a heading.
  QList<std::optional<QString>> groups;
  // Entries need not be sorted: groups A, B, A give A, B, and the third entry is listed under A
  // with the first. A missing group and an empty name count as two groups, both without a heading.
  for (const AppShellDestination& d : destinations)
    if (!groups.contains(d.group)) groups.append(d.group);
  for (const std::optional<QString>& group : groups) {
    column->addSpacing(12);
    if (group && !group->isEmpty()) {
      auto* heading = new SectionLabel(group->toUpper(), false, content);
      heading->setContentsMargins(12, 4, 0, 4);
      headings_.append(group->toUpper());
      column->addWidget(heading);
    }
    for (const AppShellDestination& d : destinations) {
      if (d.group != group) continue;
      // Whole-text equality: a detail page below a section selects no entry.
      addItem(column, d.label, d.icon, d.route, d.route == currentRoute);
    }
  }
  // Takes up the spare height, so the rows stay together at the top.
  column->addStretch(1);
  setWidget(content);
  // Has to follow setWidget, which turns the automatic background fill on.
  content->setAutoFillBackground(false);  // the column's own colour shows through
}

// Compares the full label and returns the first match in display order, so a destination named
// like the home entry is not found; null when nothing matches.
ShellMenuItem* AppShellMenu::item(const QString& label) const {
  for (ShellMenuItem* i : items_)
    if (i->label() == label) return i;
  return nullptr;
}

void AppShellMenu::addItem(QLayout* layout, const QString& label, const QString& icon, const QString& route,
                           bool selected) {
  auto* row = new ShellMenuItem(label, icon, selected);
  items_.append(row);
  layout->addWidget(row);
  // The selected row is listed in items_ like the others but is left without a click handler.
  if (selected) return;
  connect(row, &ShellMenuItem::clicked, this, [this, route] {
    // A page with changes beside the menu asks before it is left; then the drawer closes
    // and the location is replaced, not pushed.
    QPointer<AppShellMenu> self(this);
    // The answer may come after this menu has been deleted, for instance by a relayout, so the
    // guarded pointer is tested first.
    leaveShownPageAfterAsking(this, [self, route] {
      if (!self) return;
      // Empty for the fixed column; in a drawer it closes the drawer before the route changes.
      if (self->onNavigate_) self->onNavigate_();
      self->router_.go(route);
    });
  });
}

}  // namespace morvia
