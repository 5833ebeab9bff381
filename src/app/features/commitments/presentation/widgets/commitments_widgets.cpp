/*
 * Builds the small pieces of the commitments screens: line icons from inline SVG, status colours,
 * the pill, cards, messages and the day picker. An icon's shapes go from iconSvg through
 * commitmentIconPixmap, which the labels, the tiles and the failure view draw from. The pill looks
 * up its colours again on a theme switch, while iconTile takes those of the theme in force when it
 * is built.
 */
#include "features/commitments/presentation/widgets/commitments_widgets.h"

#include "core/widgets/app_calendar.h"
#include "core/providers/clock.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/overlays.h"
#include "core/widgets/elided_text.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// Returns the bare shapes, with the letter C as the placeholder wherever a colour belongs. The
// wanted colour travels beside this text to lineIconPixmap, so a new icon has to write C in its
// stroke or fill as well.
QString iconSvg(CommitmentIcon icon) {
  switch (icon) {
    case CommitmentIcon::note:
      return QStringLiteral("<rect x='4' y='4' width='16' height='17' rx='2' stroke='C' fill='none'/>"
                            "<path d='M8 2v4M16 2v4M8 11h8M8 15h5' stroke='C' fill='none'/>");
    case CommitmentIcon::receipt:
      return QStringLiteral("<path d='M5 3h14v18l-3-2-2 2-2-2-2 2-2-2-3 2z' stroke='C' fill='none'/>"
                            "<path d='M9 8h6M9 12h6' stroke='C' fill='none'/>");
    case CommitmentIcon::shieldCheck:
      return QStringLiteral("<path d='M12 3l8 3v6c0 5-3.5 8-8 9-4.5-1-8-4-8-9V6z' stroke='C' fill='none'/>"
                            "<path d='M8.5 12l2.5 2.5 4.5-5' stroke='C' fill='none'/>");
    case CommitmentIcon::chevronLeft: return QStringLiteral("<path d='M15 5l-7 7 7 7' stroke='C' fill='none'/>");
    case CommitmentIcon::chevronRight: return QStringLiteral("<path d='M9 5l7 7-7 7' stroke='C' fill='none'/>");
    case CommitmentIcon::today:
      return QStringLiteral("<rect x='3' y='5' width='18' height='16' rx='2' stroke='C' fill='none'/>"
                            "<path d='M3 10h18M8 3v4M16 3v4' stroke='C' fill='none'/>"
                            "<rect x='7' y='13' width='4' height='4' fill='C'/>");
    case CommitmentIcon::calendar:
      return QStringLiteral("<rect x='3' y='5' width='18' height='16' rx='2' stroke='C' fill='none'/>"
                            "<path d='M3 10h18M8 3v4M16 3v4M7 14h2M11 14h2M15 14h2M7 17h2M11 17h2' stroke='C' fill='none'/>");
    case CommitmentIcon::cloudOff:
      return QStringLiteral("<path d='M7 18h10a4 4 0 0 0 .7-7.9A6 6 0 0 0 6.3 9.1 4.5 4.5 0 0 0 7 18z' stroke='C' fill='none'/>"
                            "<path d='M3 3l18 18' stroke='C' fill='none'/>");
    case CommitmentIcon::error:
      return QStringLiteral("<circle cx='12' cy='12' r='9' stroke='C' fill='none'/><path d='M12 7v6M12 16.5v.5' stroke='C' fill='none'/>");
    case CommitmentIcon::refresh:
      return QStringLiteral("<path d='M20 12a8 8 0 1 1-2.3-5.7M20 4v5h-5' stroke='C' fill='none'/>");
    case CommitmentIcon::remove:
      return QStringLiteral("<path d='M4 7h16M10 11v6M14 11v6M6 7l1 13h10l1-13M9 7V4h6v3' stroke='C' fill='none'/>");
    case CommitmentIcon::check: return QStringLiteral("<path d='M5 12.5l4.5 4.5L19 7.5' stroke='C' fill='none'/>");
    case CommitmentIcon::warning:
      return QStringLiteral("<path d='M12 3l10 18H2z' stroke='C' fill='none'/><path d='M12 10v5M12 18v.5' stroke='C' fill='none'/>");
  }
  // The switch names each icon, so only a value outside the enum gets here.
  return {};
}

struct PillColors {
  QColor background;
  QColor text;
};

// Overdue, due soon and resolved use a container pair of the theme; upcoming leaves the switch and
// gets the muted text colour on a tint of itself.
PillColors pillColors(EntryStatus status, const AppTheme& theme) {
  const ColorScheme& c = theme.colors;
  switch (status) {
    case EntryStatus::overdue: return {c.errorContainer, c.onErrorContainer};
    case EntryStatus::dueSoon: return {c.tertiaryContainer, c.onTertiaryContainer};
    case EntryStatus::resolved: return {c.secondaryContainer, c.onSecondaryContainer};
    case EntryStatus::upcoming: break;
  }
  // A faint tint: at 0.14 the muted text read at 4.49:1 on a light card.
  QColor background = c.onSurfaceVariant;
  background.setAlphaF(0.10f);
  return {background, c.onSurfaceVariant};
}

}  // namespace

// The conversion to local time has to come before date(), because the day can differ: 02:00 UTC on
// the 5th is 21:00 on the 4th at UTC-5.
QDate todayOn(const Clock& clock) { return clock.now().toLocalTime().date(); }

QPixmap commitmentIconPixmap(CommitmentIcon icon, const QColor& color, int size, qreal devicePixelRatio) {
  return lineIconPixmap(iconSvg(icon), color, size, devicePixelRatio);
}

QLabel* commitmentIconLabel(CommitmentIcon icon, const QColor& color, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  // Without a parent there is no widget to ask for its pixel ratio, so 1.0 is used; the label
  // measures size by size in either case.
  label->setPixmap(commitmentIconPixmap(icon, color, size, parent ? parent->devicePixelRatioF() : 1.0));
  label->setFixedSize(size, size);
  return label;
}

// The fixed colours are written as ARGB with the leading FF as full opacity. Upcoming has none of
// its own and borrows the theme's muted colour. The caller passes dark, so no widget is needed to
// look up the theme.
QColor statusDotColor(EntryStatus status, bool dark) {
  switch (status) {
    case EntryStatus::overdue: return QColor::fromRgba(dark ? 0xFFF0857A : 0xFFB3261E);
    case EntryStatus::dueSoon: return QColor::fromRgba(dark ? 0xFFE0A33A : 0xFFB45309);
    case EntryStatus::resolved: return QColor::fromRgba(dark ? 0xFF5FC79E : 0xFF0E7A57);
    case EntryStatus::upcoming: break;
  }
  return (dark ? AppTheme::dark() : AppTheme::light()).colors.onSurfaceVariant;
}

EntryStatusPill::EntryStatusPill(EntryStatus status, const QString& label, QWidget* parent)
    : QLabel(label, parent), status_(status) {
  // The section label's letters, in the pill's own colours (not the style's muted grey,
  // which came back over them after a theme switch), again after every switch.
  setFont(AppTextStyles::sectionLabel().font());
  // Runs once here and again on each theme change, so it looks the colours up every time instead
  // of capturing them.
  const auto paint = [this] {
    const PillColors colors = pillColors(status_, AppTheme::of(this));
    // HexArgb writes the alpha into the colour as #AARRGGBB. The plain name() would drop it, and
    // the faint tint of an upcoming pill would become the same solid colour as its text.
    setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: 10px; padding: 2px 8px; }")
                      .arg(colors.background.name(QColor::HexArgb), colors.text.name()));
  };
  paint();
  redrawOnThemeChange(this, paint);
  // Keeps the pill at the size of its text; a layout would otherwise be free to stretch it into a
  // bar.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString CommitmentsModuleScaffold::titleOf(CommitmentsTab tab) {
  return tab == CommitmentsTab::calendario ? QStringLiteral("Calendario") : QStringLiteral("Por pagar");
}

CommitmentsModuleScaffold::CommitmentsModuleScaffold(AppRouter& router, CommitmentsTab tab, QWidget* body,
                                                     const QList<QWidget*>& actions, QWidget* parent)
    : PageSkeleton(router, titleOf(tab), body, actions, 0, parent) {}

ListStateMessage commitmentsFailure(const QString& message, bool offline) {
  ListStateMessage failure;
  failure.icon = offline ? stateIcon(commitmentIconPixmap, CommitmentIcon::cloudOff)
                         : stateIcon(commitmentIconPixmap, CommitmentIcon::error, StateIconTone::error);
  failure.text = message;
  if (offline) failure.note = QStringLiteral("El punto de venta sigue funcionando sin conexión.");
  return failure;
}

TapCard::TapCard(QWidget* parent) : QFrame(parent) {
  setProperty("card", true);
  setCursor(Qt::PointingHandCursor);
  // Lets the card take the focus by Tab as well as by click, which keyPressEvent depends on.
  setFocusPolicy(Qt::StrongFocus);
}

void TapCard::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  // Qt sends the release to the widget that was pressed, even when the pointer has left it. The
  // rect check makes dragging off the card and letting go a way to cancel the tap.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

void TapCard::keyPressEvent(QKeyEvent* event) {
  // Key_Return is the main key and Key_Enter the keypad's. Returning without the base call leaves
  // the event accepted, so a parent does not act on the same press; other keys go to the base
  // class, which lets them travel on.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    Q_EMIT clicked();
    return;
  }
  QFrame::keyPressEvent(event);
}

// The parent must not be null, since its pixel ratio is read without a check. The icon takes half
// the tile, rounded down: a tile of 40 or 41 holds an icon of 20.
QLabel* iconTile(CommitmentIcon icon, int size, QWidget* parent) {
  const AppTheme theme = AppTheme::of(parent);
  auto* tile = new QLabel(parent);
  tile->setFixedSize(size, size);
  tile->setAlignment(Qt::AlignCenter);
  tile->setPixmap(commitmentIconPixmap(icon, theme.colors.primary, size / 2, parent->devicePixelRatioF()));
  QColor background = theme.colors.primary;
  background.setAlphaF(0.12f);
  tile->setStyleSheet(
      QStringLiteral("QLabel { background-color: %1; border-radius: 10px; }").arg(background.name(QColor::HexArgb)));
  return tile;
}

Future<std::optional<QDate>> pickDay(QWidget* context, const QString& title, QDate current, QDate first, QDate last) {
  return pickDate(context, {.initial = current,
                            .first = first,
                            .last = last,
                            .title = title,
                            .objectName = QStringLiteral("CommitmentDayPicker")});
}

QWidget* centredMessage(CommitmentIcon icon, int iconSize, const QColor& iconColor, const QString& text,
                        const QString& detail, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(32, 32, 32, 32);
  column->setSpacing(10);
  column->addStretch(1);
  column->addWidget(commitmentIconLabel(icon, iconColor, iconSize, box), 0, Qt::AlignHCenter);
  auto* label = new QLabel(text, box);
  label->setObjectName(QStringLiteral("CommitmentsMessageText"));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  column->addWidget(label);
  // An empty detail adds no label at all, so the column has no extra spacing under the text.
  if (!detail.isEmpty()) {
    auto* more = new QLabel(detail, box);
    more->setProperty("muted", true);
    more->setAlignment(Qt::AlignCenter);
    addCentredText(column, more, 420);
  }
  // Two parts of stretch here against one above place the content a little over the middle: of 300
  // spare pixels, 100 go above it and 200 below.
  column->addStretch(2);
  return box;
}

}  // namespace morvia
