/*
 * Shows the inbox in a drawer laid over a host widget. NotificationsPanel outlives single drawers:
 * open() creates a NotificationsDrawer inside an overlay, and the overlay's closing signal resets
 * the panel. The drawer rebuilds itself from the inbox state on every change, with one
 * NotificationTile for each notice. A tapped tile goes through activate(), which marks the notice
 * read first and only then closes the drawer and opens the route through the panel.
 */
#include "features/notifications/presentation/widgets/notifications_drawer.h"
#include "core/utils/number_text.h"

#include "core/diagnostics/app_logger.h"
#include "core/grpc/grpc_error.h"
#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/elided_text.h"
#include "core/widgets/overlays.h"
#include "core/widgets/snack_bar.h"
#include "features/notifications/presentation/providers/notification_inbox_notifier.h"
#include "features/notifications/presentation/providers/notification_providers.h"
#include "features/notifications/presentation/widgets/notification_icons.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

SeverityColors severityColors(const AppTheme& theme, std::optional<NotificationSeverity> severity) {
  const auto& c = theme.colors;
  // An empty optional equals neither value, so no severity falls through to the primary colours,
  // as does any other severity.
  if (severity == NotificationSeverity::critical) return {c.error, c.errorContainer, c.onError};
  if (severity == NotificationSeverity::warning) return {c.tertiary, c.tertiaryContainer, c.onTertiary};
  return {c.primary, c.primaryContainer, c.onPrimary};
}

namespace {

// The end drawer: full height at the right edge, as wide as the window up to 420.
class NotificationsDrawerOverlay : public ModalOverlay {
 public:
  NotificationsDrawerOverlay(QWidget* context, QWidget* content) : ModalOverlay(context) {
    panel()->setObjectName(QStringLiteral("AppScaffold"));
    setContent(content);
  }

 protected:
  QRect panelGeometry(const QRect& area) const override {
    const int width = NotificationsPanel::widthFor(area.width());
    // QRect::right() is the last column inside the area, hence the + 1. For an area from 0 with
    // width 1000 and a drawer of 420, x is 999 + 1 - 420 = 580.
    return QRect(area.right() + 1 - width, area.y(), width, area.height());
  }
};

QFrame* notifDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background-color: %1;").arg(AppTheme::of(parent).colors.outlineVariant.name()));
  return line;
}

QLabel* notifMuted(const QString& text, int pixelSize, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setProperty("muted", true);
  label->setStyleSheet(QStringLiteral("font-size: %1px;").arg(pixelSize));
  return label;
}

}  // namespace

NotificationsPanel::NotificationsPanel(std::shared_ptr<NotificationInboxNotifier> inbox,
                                       std::function<void(const QString&)> openRoute,
                                       std::function<bool(const QString&)> canOpen)
    : inbox_(std::move(inbox)), openRoute_(std::move(openRoute)), canOpen_(std::move(canOpen)) {}

// Without a check installed, every route counts as open to the user.
bool NotificationsPanel::canOpenRoute(const QString& route) const { return !canOpen_ || canOpen_(route); }

NotificationsPanel::~NotificationsPanel() { close(); }

void NotificationsPanel::open(QWidget* frame) {
  // One drawer at a time: a second call leaves the present one as it is. Below, the given frame
  // wins over root_, and with neither nothing opens.
  if (overlay_) return;
  QWidget* host = frame ? frame : root_.data();
  if (!host) return;
  auto* drawer = new NotificationsDrawer(inbox_, this);
  auto* overlay = new NotificationsDrawerOverlay(host, drawer);
  overlay_ = overlay;
  connect(overlay, &ModalOverlay::closedWith, this, [this, overlay] {
    // The comparison keeps a late signal from an earlier overlay from clearing a newer one. The
    // pointer is reset before the signal, so listeners that ask isOpen() already get false.
    if (overlay_ == overlay) {
      overlay_ = nullptr;
      Q_EMIT openChanged(false);
    }
  });
  overlay->present();
  // The drawer needs the focus for its refresh keys to reach keyPressEvent().
  drawer->setFocus();
  Q_EMIT openChanged(true);
}

bool NotificationsPanel::isOpen() const { return !overlay_.isNull(); }

ModalOverlay* NotificationsPanel::overlay() const { return overlay_.data(); }

void NotificationsPanel::close() {
  // Only asks the overlay to go; overlay_ and openChanged() are handled by the closing signal
  // connected in open().
  if (overlay_) overlay_->dismiss();
}

void NotificationsPanel::openRoute(const QString& route) const {
  if (openRoute_) openRoute_(route);
}

NotificationsDrawer* NotificationsPanel::drawer() const {
  return overlay_ ? qobject_cast<NotificationsDrawer*>(overlay_->content()) : nullptr;
}

const Provider<NotificationsPanel> notificationsPanelProvider{
    [](Scope& s) {
      // Held weakly, so the panel does not prolong the opener's life. Both lambdas must lock it on
      // each call.
      std::weak_ptr<NotificationRouteOpener> opener = s.read(notificationRouteOpenerProvider);
      return std::make_shared<NotificationsPanel>(
          s.read(notificationInboxProvider),
          [opener](const QString& route) {
            if (auto o = opener.lock(); o && o->open) o->open(route);
          },
          [opener](const QString& route) {
            auto o = opener.lock();
            // A missing opener or check permits the route; the opening lambda above then does
            // nothing if there is no opener.
            return !o || !o->leadsTo || o->leadsTo(route);
          });
    },
    "notificationsPanelProvider"};

void closeNotificationsPanel(NotificationsPanel& panel, QWidget* context) {
  if (panel.isOpen()) {
    panel.close();
    return;
  }
  // When the panel has no overlay of its own, the nearest overlay around the context is dismissed
  // instead, starting with the context itself. If there is none, nothing happens.
  for (QWidget* w = context; w; w = w->parentWidget()) {
    if (auto* overlay = qobject_cast<ModalOverlay*>(w)) {
      overlay->dismiss();
      return;
    }
  }
}

NotificationTile::NotificationTile(const AppNotification& notice, QWidget* parent, bool opens)
    : ActivatableFrame(parent), notice_(notice) {
  setObjectName(QStringLiteral("NotificationTile"));
  setAccessibleName(notice.title);
  const AppTheme theme = AppTheme::of(parent);
  const SeverityColors colors = severityColors(theme, notice.severity);
  auto* row = new QHBoxLayout(this);
  // The left margin is the 3 px severity stripe drawn in paintEvent() plus 14 px of space; a wider
  // stripe needs both places changed.
  row->setContentsMargins(3 + 14, 12, 12, 12);
  row->setSpacing(12);
  auto* icon = new QLabel(this);
  icon->setPixmap(notifIconPixmap(notifIconFor(notice.icon()), colors.color, 20, devicePixelRatioF()));
  icon->setFixedSize(20, 20);
  row->addWidget(icon, 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  // A long title or body shows its first lines only (the whole text in the tool tip).
  title_ = new ElidedLabel(notice.title, kTitleLines, this);
  title_->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: %1;").arg(notice.isUnread() ? 700 : 500));
  column->addWidget(title_);
  if (!notice.body.isEmpty()) {
    body_ = new ElidedLabel(notice.body, kBodyLines, this);
    body_->setProperty("muted", true);
    body_->setStyleSheet(QStringLiteral("font-size: 13px;"));
    column->addWidget(body_);
  }
  if (notice.resolvedAt) {
    resolved_ = notifMuted(QStringLiteral("Resuelto"), 11, this);
    column->addWidget(resolved_);
  }
  row->addLayout(column, 1);
  // The chevron promises a destination, so it needs both a route and the caller's word that the
  // route may be opened.
  if (notice.route && opens) {
    chevron_ = new QLabel(this);
    chevron_->setPixmap(notifIconPixmap(NotifIcon::chevron, theme.colors.onSurfaceVariant, 18, devicePixelRatioF()));
    row->addWidget(chevron_, 0, Qt::AlignVCenter);
  }
}

void NotificationTile::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  const AppTheme theme = AppTheme::of(this);
  const SeverityColors colors = severityColors(theme, notice_.severity);
  // Layers go from back to front: the unread tint, the focus shade, then the stripe, which stays
  // in full colour because it comes last. The child labels are painted after all of them.
  if (notice_.isUnread()) {
    QColor tint = colors.container;
    tint.setAlphaF(0.35);
    painter.fillRect(rect(), tint);
  }
  if (hasFocus()) painter.fillRect(rect(), theme.colors.focusOverlay);
  painter.fillRect(QRect(0, 0, 3, height()), colors.color);
}

NotificationsDrawer::NotificationsDrawer(std::shared_ptr<NotificationInboxNotifier> inbox, NotificationsPanel* panel,
                                         QWidget* parent)
    : QWidget(parent), inbox_(std::move(inbox)), panel_(panel) {
  setObjectName(QStringLiteral("NotificationsDrawer"));
  setFocusPolicy(Qt::StrongFocus);
  const AppTheme theme = AppTheme::of(parent);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget(this);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(20, 16, 12, 12);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  auto* title = new QLabel(QStringLiteral("Avisos"), header);
  title->setProperty("role", QStringLiteral("pageTitle"));
  titles->addWidget(title);
  unread_ = notifMuted(QString(), 13, header);
  titles->addWidget(unread_);
  headerRow->addLayout(titles, 1);
  close_ = new QToolButton(header);
  close_->setAutoRaise(true);
  close_->setToolTip(QStringLiteral("Cerrar"));
  close_->setAccessibleName(QStringLiteral("Cerrar"));
  close_->setIcon(QIcon(notifIconPixmap(NotifIcon::close, theme.colors.onSurface, 22, devicePixelRatioF())));
  close_->setIconSize(QSize(22, 22));
  close_->setFixedSize(40, 40);
  connect(close_, &QToolButton::clicked, this, [this] {
    if (panel_) closeNotificationsPanel(*panel_, this);
  });
  headerRow->addWidget(close_, 0, Qt::AlignTop);
  column->addWidget(header);
  column->addWidget(notifDivider(this));

  // The order of adding sets the page numbers render() uses: 0 loading, 1 message, 2 list.
  body_ = new QStackedWidget(this);
  auto* loading = new QWidget;
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addWidget(new BusyIndicator(36, 4, loading), 0, Qt::AlignCenter);
  body_->addWidget(loading);

  // One page serves both the failed load and the empty inbox; render() fills in its icon and
  // texts.
  auto* empty = new QWidget;
  auto* emptyColumn = new QVBoxLayout(empty);
  emptyColumn->setContentsMargins(32, 32, 32, 32);
  emptyColumn->setSpacing(8);
  emptyColumn->addStretch(1);
  emptyIcon_ = new QLabel(empty);
  emptyIcon_->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(emptyIcon_);
  emptyTitle_ = new QLabel(empty);
  emptyTitle_->setAlignment(Qt::AlignCenter);
  emptyTitle_->setWordWrap(true);
  emptyTitle_->setProperty("role", QStringLiteral("headerTitle"));
  emptyColumn->addWidget(emptyTitle_);
  emptyDetail_ = notifMuted(QString(), 13, empty);
  emptyDetail_->setAlignment(Qt::AlignCenter);
  emptyDetail_->setWordWrap(true);
  emptyColumn->addWidget(emptyDetail_);
  // Stretches of 1 above and 2 below place the message above the middle: of 300 px to spare, 100
  // go above it and 200 below.
  emptyColumn->addStretch(2);
  body_->addWidget(empty);

  list_ = new QScrollArea;
  // The canvas follows the width of the viewport, so long texts are shortened to fit and no
  // sideways scrolling is needed.
  list_->setWidgetResizable(true);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* canvas = new QWidget;
  canvas->setObjectName(QStringLiteral("AppScaffold"));
  listColumn_ = new QVBoxLayout(canvas);
  listColumn_->setContentsMargins(0, 0, 0, 0);
  listColumn_->setSpacing(1);
  list_->setWidget(canvas);
  // Wheel events of a scroll area arrive at its viewport, not at the drawer, so eventFilter() has
  // to watch them there.
  list_->viewport()->installEventFilter(this);
  body_->addWidget(list_);
  column->addWidget(body_, 1);

  footer_ = new QWidget(this);
  auto* footerColumn = new QVBoxLayout(footer_);
  footerColumn->setContentsMargins(0, 0, 0, 8);
  footerColumn->setSpacing(8);
  footerColumn->addWidget(notifDivider(footer_));
  markAll_ = new QPushButton(QStringLiteral("Marcar todo como leído"), footer_);
  markAll_->setProperty("variant", QStringLiteral("text"));
  markAll_->setIcon(QIcon(notifIconPixmap(NotifIcon::doubleCheck, theme.colors.primary, 20, devicePixelRatioF())));
  markAll_->setAutoDefault(false);
  connect(markAll_, &QPushButton::clicked, this, [this] {
    // A refused call has already reloaded the inbox; it is only logged.
    onUi(inbox_->markAllRead(), this, [] {}, [](const Failure& failure) {
      AppLogger::error(QStringLiteral("async"), failure.message(), QStringLiteral("NotificationsDrawer.markAllRead"));
    });
  });
  footerColumn->addWidget(markAll_, 0, Qt::AlignHCenter);
  column->addWidget(footer_);

  connect(inbox_.get(), &NotifierBase::changed, this, &NotificationsDrawer::render);
  // Fills the drawer from the state at hand; the connection above covers later changes only.
  render();
}

QList<NotificationTile*> NotificationsDrawer::tiles() const {
  QList<NotificationTile*> shown;
  // Tiles replaced by render() stay children of the canvas until the event loop deletes them, so
  // those marked as retired are left out.
  for (auto* tile : list_->widget()->findChildren<NotificationTile*>(QString(), Qt::FindDirectChildrenOnly))
    if (!tile->property("retired").toBool()) shown.append(tile);
  return shown;
}

void NotificationsDrawer::render() {
  const auto& state = inbox_->state();
  const AppTheme theme = AppTheme::of(this);
  // Without a value the count is 0, which also hides the unread line and the footer with its
  // button.
  const int unread = state.hasValue() ? state.value().unreadCount : 0;
  unread_->setVisible(unread > 0);
  unread_->setText(countNumber(unread) + QStringLiteral(" sin leer"));
  footer_->setVisible(unread > 0);
  // A state that has a value skips this block whether or not it is loading, so a refresh that
  // keeps its value does not replace the list with the spinner.
  if (!state.hasValue()) {
    if (state.isLoading()) {
      shown_ = Shown::loading;
      body_->setCurrentIndex(0);
      return;
    }
    shown_ = Shown::failed;
    emptyIcon_->setPixmap(notifIconPixmap(NotifIcon::cloudOff, theme.colors.onSurfaceVariant, 48, devicePixelRatioF()));
    emptyTitle_->setText(QStringLiteral("No se pudieron cargar los avisos."));
    emptyDetail_->setText(QStringLiteral("El punto de venta sigue funcionando sin conexión."));
    body_->setCurrentIndex(1);
    return;
  }
  const NotificationInbox& inbox = state.value();
  if (inbox.items.isEmpty()) {
    shown_ = Shown::empty;
    emptyIcon_->setPixmap(notifIconPixmap(NotifIcon::checkCircle, theme.colors.onSurfaceVariant, 48, devicePixelRatioF()));
    emptyTitle_->setText(QStringLiteral("No hay avisos pendientes."));
    emptyDetail_->setText(
        QStringLiteral("Acá aparecen los folios por agotarse, el certificado por vencer y los pagos atrasados."));
    body_->setCurrentIndex(1);
    return;
  }
  shown_ = Shown::list;
  // Must be read before the old tiles are retired, as tiles() leaves those out. If b had the focus
  // in a, b, c and the new inbox is d, a, b, the third new tile receives it; if b is gone, no tile
  // does.
  const QString focusedId = [this] {
    for (auto* tile : tiles())
      if (tile->hasFocus()) return tile->notice().id;
    return QString();
  }();
  // A tap republishes the inbox from inside the tapped tile's own event handler, so the
  // old tiles go once control is back in the event loop.
  while (QLayoutItem* item = listColumn_->takeAt(0)) {
    // takeAt() hands the layout item to the caller, but deleting it does not delete its widget, so
    // each is disposed of separately. The stretch at the end has no widget.
    if (QWidget* old = item->widget()) {
      old->setProperty("retired", true);
      old->hide();
      old->deleteLater();
    }
    delete item;
  }
  for (const auto& notice : inbox.items) {
    const bool opens = notice.route && panel_ && panel_->canOpenRoute(*notice.route);
    auto* tile = new NotificationTile(notice, list_->widget(), opens);
    // The notice is captured by value, since the tile and the inbox it came from may both be
    // replaced before the handler has finished.
    connect(tile, &NotificationTile::activated, this, [this, notice] { activate(notice); });
    listColumn_->addWidget(tile);
    if (notice.id == focusedId) tile->setFocus();
  }
  // Takes up the height left over, so a few tiles stay together at the top.
  listColumn_->addStretch(1);
  body_->setCurrentIndex(2);
}

void NotificationsDrawer::activate(const AppNotification& notice) {
  // The answer may arrive after the drawer or the panel is gone; guarded pointers turn null then,
  // and the callbacks check them.
  QPointer<NotificationsDrawer> self = this;
  QPointer<NotificationsPanel> panel = panel_;
  // A destination the user's role may not open is not gone to: the router would only
  // send them to the home without a word.
  const auto route = notice.route && panel_ && panel_->canOpenRoute(*notice.route) ? notice.route : std::nullopt;
  onUi(
      inbox_->markRead(notice.id), this,
      [self, panel, route] {
        // A notice without a route that may be opened is just marked read, and the drawer stays
        // open.
        if (!self || !route || !panel) return;
        // The drawer closes before the route opens, so the new page does not appear beneath it.
        // The callback goes on with its own copies of panel and route, not with the drawer's
        // members.
        closeNotificationsPanel(*panel, self);
        panel->openRoute(*route);
      },
      // The notice is unread again (the inbox listed it anew); the drawer stays and says why.
      [self](const Failure& failure) {
        if (self) SnackBar::show(self, callFailureText(failure), SnackBarKind::error);
      });
}

void NotificationsDrawer::pullToRefresh() {
  // One refresh at a time: a quick turn of the wheel sends several events, and those after the
  // first are dropped. Both outcomes must clear the flag, or no later pull would get through.
  if (pulling_) return;
  pulling_ = true;
  onUi(inbox_->refresh(), this, [this] { pulling_ = false; }, [this](const Failure&) { pulling_ = false; });
}

void NotificationsDrawer::keyPressEvent(QKeyEvent* event) {
  // F5 works with any modifiers, while R needs Control alone, so Ctrl+Shift+R is passed on.
  if (event->key() == Qt::Key_F5 || (event->key() == Qt::Key_R && event->modifiers() == Qt::ControlModifier)) {
    pullToRefresh();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool NotificationsDrawer::eventFilter(QObject* watched, QEvent* event) {
  // Pulling down the list at its top (the wheel turned up there) reloads it.
  if (watched == list_->viewport() && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    // The position is read before this event scrolls the list: a turn that only reaches the top
    // does not reload, the next one does. A list too short to scroll is always at its minimum, so
    // each upward turn asks for a reload.
    if (wheel->angleDelta().y() > 0 && list_->verticalScrollBar()->value() == list_->verticalScrollBar()->minimum())
      pullToRefresh();
  }
  // The event is only observed and not consumed, so normal scrolling goes on.
  return QWidget::eventFilter(watched, event);
}

}  // namespace morvia
