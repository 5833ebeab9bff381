/*
 * Shows a title-bar button whose look is derived from three things: the latest status rows, the
 * network state and the server's reachability. A change in any of them ends in render, which asks
 * shownFor for the state and then sets visibility, icon and tooltip. A click copies the current
 * rows and connection into a bottom sheet, guarded so that only one is open at a time. The sheet's
 * widgets are built once from that copy.
 */
#include "features/home/presentation/widgets/app_status_icon.h"

#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_shell/shell_icons.h"
#include "core/widgets/overlays.h"
#include "features/sync/domain/connectivity.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {
const QString kError = QStringLiteral("ERROR");
const QString kOk = QStringLiteral("OK");

// The status text in bold on a pill of the tone's background.
class StatusPill : public QLabel {
 public:
  StatusPill(const QString& text, const ToneColors& tone, QWidget* parent) : QLabel(text, parent) {
    // Plain text keeps a status that contains markup from being interpreted as rich text.
    setTextFormat(Qt::PlainText);
    setObjectName(QStringLiteral("StatusPill"));
    QFont f = AppTextStyles::labelSmall().withWeight(700).font();
    setFont(f);
    setStyleSheet(QStringLiteral("QLabel#StatusPill { color: %1; background-color: %2; border-radius: 11px;"
                                 " padding: 3px 10px; }")
                      .arg(tone.foreground.name(), tone.background.name()));
  }
};

// The good flag picks both the icon and the tone, and the pill shares that tone, so the three
// agree within a row.
QWidget* statusRow(const AppStatusModal::Row& row, Brightness brightness, QWidget* parent) {
  const ToneColors tone = row.good ? AppColors::good(brightness) : AppColors::warning(brightness);
  auto* line = new QWidget(parent);
  line->setObjectName(QStringLiteral("StatusRow"));
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(0, 8, 0, 8);
  layout->setSpacing(12);
  auto* icon = new QLabel(line);
  icon->setPixmap(shellIconPixmap(row.good ? QStringLiteral("check_circle") : QStringLiteral("warning"),
                                  tone.foreground, 22, line->devicePixelRatioF()));
  layout->addWidget(icon);
  auto* name = new QLabel(row.name, line);
  name->setTextFormat(Qt::PlainText);
  name->setObjectName(QStringLiteral("StatusRowName"));
  applyTextStyle(name, AppTextStyles::bodyMedium());
  // The stretch gives the name all spare width and pushes the pill to the right edge.
  layout->addWidget(name, 1);
  layout->addWidget(new StatusPill(row.status, tone, line));
  return line;
}
}  // namespace

// ---- AppStatusIcon ----

ModalGuard& AppStatusIcon::guard() {
  static ModalGuard instance;
  return instance;
}

AppStatusIcon::AppStatusIcon(Scope& scope, QWidget* parent)
    : QToolButton(parent),
      online_(scope.read(isOnlineProvider)),
      server_(scope.read(serverReachabilityProvider)),
      visible_(*scope.read(appStatusVisibleProvider)) {
  setObjectName(QStringLiteral("AppStatusIcon"));
  setAutoRaise(true);
  setIconSize(QSize(22, 22));
  setFixedSize(36, 36);
  setCursor(Qt::PointingHandCursor);
  // Never where the keyboard falls when the widget that had it goes (after a save):
  // the status is read with the mouse, and typing never lands here by accident.
  setFocusPolicy(Qt::NoFocus);
  connect(online_.get(), &NotifierBase::changed, this, &AppStatusIcon::render);
  connect(server_.get(), &NotifierBase::changed, this, &AppStatusIcon::render);
  connect(this, &QToolButton::clicked, this, &AppStatusIcon::showStatusModal);
  if (visible_) {
    const auto feed = scope.read(appStatusProvider);
    subscription_ = feed->watchAll().listen(
        this,
        [this](const AppStatusRows& rows) {
          // Each emission replaces the whole set of rows. An empty list is different from no rows
          // at all: shownFor still warns for an empty list when offline, but hides when rows_ has
          // no value.
          rows_ = rows;
          render();
        },
        [this](const Failure&) {
          // A failing stream hides the icon rather than showing a state.
          rows_.reset();
          render();
        });
  }
  // Needed even without a subscription, since it is what first applies the hidden state.
  render();
}

// Stops the stream before the members its callbacks write to, such as rows_, are destroyed.
AppStatusIcon::~AppStatusIcon() { subscription_.cancel(); }

// The order of the tests decides. Unknown rows hide the icon even offline; an empty list hides it
// only online; offline warns whatever the rows say. Online with statuses "OK" and "ERROR" gives a
// warning, with "OK" alone a check.
AppStatusIcon::Shown AppStatusIcon::shownFor(const std::optional<AppStatusRows>& rows, bool online) {
  if (!rows) return Shown::hidden;
  if (rows->isEmpty() && online) return Shown::hidden;
  if (!online) return Shown::warning;
  for (const auto& row : *rows)
    if (row.status == kError) return Shown::warning;
  return Shown::ok;
}

bool AppStatusIcon::isOnline() const { return online_->isOnline() && server_->isReachable(); }

void AppStatusIcon::render() {
  shown_ = visible_ ? shownFor(rows_, isOnline()) : Shown::hidden;
  setVisible(shown_ != Shown::hidden);
  // A hidden button keeps its previous icon and tooltip; both are set again before it can be
  // shown.
  if (shown_ == Shown::hidden) return;
  // Read on each render, so the icon colour follows the theme in force at that time.
  const Brightness brightness = AppTheme::of(this).brightness;
  if (shown_ == Shown::warning) {
    setIcon(shellIcon(QStringLiteral("warning"), AppColors::warning(brightness).foreground, 22));
    setToolTip(QStringLiteral("Hay servicios con error"));
  } else {
    setIcon(shellIcon(QStringLiteral("check_circle"), AppColors::good(brightness).foreground, 22));
    setToolTip(QStringLiteral("Todos los servicios OK"));
  }
  setAccessibleName(toolTip());
}

void AppStatusIcon::showStatusModal() {
  // The sheet shows the rows as they are now and does not follow later changes.
  const AppStatusRows rows = rows_.value_or(AppStatusRows());
  const bool online = isOnline();
  QWidget* host = window();
  // The lambda captures the window and copies of the data, not this button, so building the sheet
  // does not depend on the button's members.
  auto closed = guard().open([host, rows, online] {
    auto* sheet = new BottomSheet(host, new AppStatusModal(rows, online), std::nullopt);
    sheet->setObjectName(QStringLiteral("AppStatusSheet"));
    return presentForResult<int>(sheet);
  });
  // The sheet only shows: what it closes with changes nothing; a failure is logged.
  runUnawaited(std::move(closed), this, QStringLiteral("hoja de estado de los servicios"), {});
}

// ---- AppStatusModal ----

QList<AppStatusModal::Row> AppStatusModal::rowsFor(const AppStatusRows& rows, bool online) {
  // The connection is listed first, so the sheet has a row even when the feed has none. Here only
  // an exact "OK" counts as good, whereas the icon warns only for "ERROR"; a row with another
  // status therefore gets the warning tone without changing the icon.
  QList<Row> result{Row{QStringLiteral("Conexión"), online ? kOk : QStringLiteral("SIN CONEXIÓN"), online}};
  for (const auto& row : rows) result.append(Row{row.name, row.status, row.status == kOk});
  return result;
}

AppStatusModal::AppStatusModal(const AppStatusRows& rows, bool online, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("AppStatusModal"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 4, 24, 24);
  column->setSpacing(0);
  auto* handle = new SheetDragHandle(this);  // drawn only: this sheet keeps its content's height
  handle->setCursor(Qt::ArrowCursor);
  column->addWidget(handle);
  auto* title = new QLabel(QStringLiteral("Estado de servicios"), this);
  title->setObjectName(QStringLiteral("AppStatusTitle"));
  title->setProperty("role", QStringLiteral("headerTitle"));
  applyTextStyle(title, AppTextStyles::headerTitle());
  column->addWidget(title);
  column->addSpacing(8);
  const Brightness brightness = AppTheme::of(parent).brightness;
  for (const Row& row : rowsFor(rows, online)) column->addWidget(statusRow(row, brightness, this));
}

}  // namespace morvia
