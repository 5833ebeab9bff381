/*
 * Shows the notification groups in a stack of three views, spinner, error and paged list, driven
 * by the groups notifier. Opening the page, the refresh keys and button, the retry of the error
 * view and a change of session all call load(); the notifier's changed signal then leads to
 * render(). That method settles the page's actions through placeAction(), picks the view and, with
 * data, gives the list a function that builds each row on request. An activated card opens the
 * editor with its group, and the editor works on the same shared notifier, so its changes come
 * back through the same signal.
 */
#include "features/notifications/presentation/pages/notification_groups_page.h"
#include "core/utils/number_text.h"

#include "core/providers/on_ui.h"
#include "core/session/session_provider.h"
#include "core/theme/app_theme.h"
#include "core/widgets/focus_rules.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/server_text.h"
#include "core/widgets/small_views.h"
#include "features/notifications/presentation/pages/notification_group_form_page.h"
#include "features/notifications/presentation/providers/notification_groups_notifier.h"
#include "features/notifications/presentation/providers/notification_providers.h"
#include "features/notifications/presentation/widgets/notification_icons.h"
#include "features/settings/presentation/widgets/settings_module_scaffold.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

// 0 and 1 have fixed texts, "Sin miembros" and "1 persona", so for the list sizes passed by this
// page countText() handles 2 and up.
QString NotificationGroupCard::membersLabel(int count) {
  if (count == 0) return QStringLiteral("Sin miembros");
  if (count == 1) return QStringLiteral("1 persona");
  return countText(count, QStringLiteral("persona"), QStringLiteral("personas"));
}

// Both texts arrive ready made, because turning event keys into labels needs the page's state,
// which the card doesn't hold. It keeps its own copy of the group.
NotificationGroupCard::NotificationGroupCard(const NotificationGroup& group, const QString& members,
                                             const QString& events, QWidget* parent)
    : ActivatableFrame(parent), group_(group) {
  setProperty("card", true);
  setObjectName(QStringLiteral("NotificationGroupCard"));
  setAccessibleName(group.name);
  const AppTheme theme = AppTheme::of(parent);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(20, 14, 14, 14);
  row->setSpacing(12);
  auto* column = new QVBoxLayout;
  column->setSpacing(3);
  auto* name = serverLine(group.name, this);
  name->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700;"));
  column->addWidget(name);
  members_ = new QLabel(members, this);
  members_->setStyleSheet(QStringLiteral("font-size: 13px;"));
  column->addWidget(members_);
  events_ = new QLabel(this);
  events_->setProperty("muted", true);
  events_->setWordWrap(true);
  // The text joins the labels of however many events the group has, so it is set with a limit, as
  // in the banner.
  setServerText(events_, events, kServerNoteLimit);
  events_->setStyleSheet(QStringLiteral("font-size: 13px;"));
  column->addWidget(events_);
  row->addLayout(column, 1);
  auto* chevron = new QLabel(this);
  chevron->setPixmap(notifIconPixmap(NotifIcon::chevron, theme.colors.onSurfaceVariant, 20, devicePixelRatioF()));
  row->addWidget(chevron);
}

QString NotificationGroupCard::membersText() const { return members_->text(); }
QString NotificationGroupCard::eventsText() const { return events_->text(); }

// The focus ring is drawn after the frame so that it lies on top. Its pen is 2 wide and centred on
// the path, hence the inset of 1: on a card 300 wide the path runs from 1 to 299 and the stroke
// covers 0 to 2 and 298 to 300, with nothing cut off.
void NotificationGroupCard::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (!hasFocus()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(AppTheme::of(this).colors.primary, 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 24, 24);
}

NotificationGroupsPage::NotificationGroupsPage(Scope& scope, AppRouter& router, QWidget* parent)
    : QWidget(parent), groups_(scope.read(notificationGroupsProvider)) {
  setObjectName(QStringLiteral("NotificationGroupsPage"));
  holdsKeyboardWithoutStop(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);

  // render() picks the pages by number: 0 spinner, 1 error, 2 list. They have to be added in that
  // order.
  body_ = new QStackedWidget;
  auto* loading = new QWidget;
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addWidget(new BusyIndicator(40, 4, loading), 0, Qt::AlignCenter);
  body_->addWidget(loading);
  errorHolder_ = new QWidget;
  // A layout constructed with a widget installs itself there, so layout() on the next line is
  // already set and no pointer needs to be kept.
  new QVBoxLayout(errorHolder_);
  errorHolder_->layout()->setContentsMargins(0, 0, 0, 0);
  body_->addWidget(errorHolder_);

  list_ = new PagedRowList;
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->widget()->setObjectName(QStringLiteral("AppScaffold"));
  list_->column()->setSpacing(10);
  body_->addWidget(list_);

  // F5, Ctrl+R and ⟳ read the groups again, as every list does.
  bindRefreshKeys(this, [this] { groups_->load(); });
  scaffold_ = new SettingsModuleScaffold(router, SettingsTab::notificaciones, body_,
                                         {new RefreshButton([this] { groups_->load(); })}, this);
  outer->addWidget(scaffold_);

  // Connected before the first load(), so a change signalled during that call isn't missed. The
  // render() at the end draws the current state even if no signal has come yet.
  connect(groups_.get(), &NotifierBase::changed, this, &NotificationGroupsPage::render);
  // The groups are read again on each change of the session, so the page doesn't keep what it read
  // under an earlier one.
  connect(scope.read(sessionProvider).get(), &NotifierBase::changed, this, [this] { groups_->load(); });
  groups_->load();
  render();
}

// Holds only the cards built so far, which can be fewer than the groups because the list builds
// its rows in pages.
QList<NotificationGroupCard*> NotificationGroupsPage::cards() const {
  // Rows sit in blocks of the list: the search goes down to them, in the order built.
  return list_->widget()->findChildren<NotificationGroupCard*>();
}

// Empty when there is no banner, and also before its row has been built, since banner_ is set by
// the row's function.
QString NotificationGroupsPage::bannerText() const { return banner_ ? banner_->text() : QString(); }

// Runs on every render and resize, so it returns early unless something changed. The layout counts
// only while the action is shown: loaded and going from desktop (1) to narrow (0) rebuilds the
// bar, whereas not loaded before and after returns whatever the width.
void NotificationGroupsPage::placeAction(bool loaded) {
  const int desktop = ListPrimaryAction::isDesktop(this) ? 1 : 0;
  if (loaded == hasAction_ && (!loaded || desktop == actionDesktop_)) return;
  hasAction_ = loaded;
  actionDesktop_ = desktop;
  if (fab_) fab_->deleteLater();
  // The bar is built again with its actions: ⟳ stays first.
  const QList<QWidget*> refresh{new RefreshButton([this] { groups_->load(); })};
  if (!loaded) {
    scaffold_->setActions(refresh);
    return;
  }
  // Both the bar's and the floating form come from this one action, so they share the text and the
  // callback; std::nullopt makes the editor start a new group.
  ListPrimaryAction action{QStringLiteral("Nuevo grupo"), [this] { openEditor(std::nullopt); }, AppIcon::add};
  scaffold_->setActions(refresh + action.appBarActions(this));
  fab_ = action.fab(this);
}

// Only an action already in place has to follow the width; placeAction() rebuilds it just when the
// desktop test gives another answer.
void NotificationGroupsPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (hasAction_) placeAction(true);
}

// The actions are settled first because the loading and error branches return early, and the
// new-group action must go in those states too.
void NotificationGroupsPage::render() {
  const auto& state = groups_->state();
  placeAction(state.kind() == NotificationGroupsValue::Kind::Data);
  if (state.isLoading()) {
    shown_ = Shown::loading;
    body_->setCurrentIndex(0);
    return;
  }
  if (state.hasError()) {
    shown_ = Shown::failed;
    delete error_;
    // The view is made anew on each failing render, since its text carries the message of the
    // current error.
    error_ = new SettingsErrorView(QStringLiteral("No se pudieron cargar los grupos.\n") + state.error().message(),
                                   [this] { groups_->load(); }, errorHolder_);
    errorHolder_->layout()->addWidget(error_);
    body_->setCurrentIndex(1);
    return;
  }
  shown_ = Shown::list;
  const NotificationGroupsState& s = state.value();
  // Both point into rows of the previous list, which is about to be replaced. The functions below
  // set them again when their row is built, so they stay null when that row isn't shown.
  banner_ = nullptr;
  empty_ = nullptr;
  list_->column()->setContentsMargins(16, 16, 16, ListPrimaryAction::listBottomPadding(this));
  // The rows: the banner when some kinds reach nobody, then the groups (or the empty
  // text), built a page at a time whatever the server sends.
  QList<std::function<QWidget*()>> rows;
  const auto unassigned = s.unassignedEvents();
  if (!unassigned.isEmpty()) {
    QStringList labels;
    for (const auto& e : unassigned) labels.append(e.label);
    // The labels are joined now and the text captured by value, because this function runs later,
    // when the local lists are gone.
    rows.append([this, text = labels.join(QStringLiteral(" · "))] {
      const AppTheme theme = AppTheme::of(this);
      auto* box = new QFrame(list_->rowsWidget());
      box->setObjectName(QStringLiteral("UnassignedBanner"));
      // The selector names the box because a QLabel is a QFrame too: with a plain QFrame rule the
      // labels inside would also get the rounded corners.
      box->setStyleSheet(QStringLiteral("QFrame#UnassignedBanner { background-color: %1; border-radius: 16px; }"
                                        "QFrame#UnassignedBanner QLabel { color: %2; background: transparent; }")
                             .arg(theme.colors.tertiaryContainer.name(), theme.colors.onTertiaryContainer.name()));
      auto* row = new QHBoxLayout(box);
      row->setContentsMargins(16, 12, 16, 12);
      row->setSpacing(12);
      auto* icon = new QLabel(box);
      icon->setPixmap(notifIconPixmap(NotifIcon::bellOff, theme.colors.onTertiaryContainer, 22, devicePixelRatioF()));
      row->addWidget(icon, 0, Qt::AlignTop);
      auto* texts = new QVBoxLayout;
      texts->setSpacing(2);
      auto* heading = new QLabel(QStringLiteral("Estos avisos no le llegan a nadie"), box);
      heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
      texts->addWidget(heading);
      banner_ = new QLabel(box);
      banner_->setWordWrap(true);
      setServerText(banner_, text, kServerNoteLimit);
      texts->addWidget(banner_);
      row->addLayout(texts, 1);
      return box;
    });
  }
  if (s.groups.isEmpty()) {
    rows.append([this] {
      empty_ = new QLabel(QStringLiteral("Todavía no hay grupos. Crea uno para decidir quién recibe cada aviso."),
                          list_->rowsWidget());
      empty_->setProperty("muted", true);
      empty_->setAlignment(Qt::AlignCenter);
      empty_->setWordWrap(true);
      empty_->setMargin(24);
      return empty_;
    });
  }
  // The special rows come first and shift the groups. With a banner and three groups head is 1 and
  // the list has 4 rows: index 0 is the banner, 1 to 3 are groups 0 to 2. With a banner and no
  // groups head is 2, and there are just those two rows.
  const int head = int(rows.size());
  // Rows can be asked for after render() has returned, so the function holds copies of the row
  // functions and of the whole state, though s is a reference outside it.
  list_->setRows(head + int(s.groups.size()), [this, rows, head, s](int index) -> QWidget* {
    if (index < head) return rows[index]();
    const NotificationGroup& group = s.groups[index - head];
    QStringList labels;
    // A key that matches no event shows as the key itself, so it stays visible on the card.
    for (const auto& key : group.events) labels.append(s.eventLabel(key));
    const QString events = labels.isEmpty() ? QStringLiteral("Sin avisos asignados") : labels.join(QStringLiteral(" · "));
    auto* card = new NotificationGroupCard(group, NotificationGroupCard::membersLabel(int(group.userIds.size())), events,
                                           list_->rowsWidget());
    // The connection keeps its own copy of the group, so a click edits the group as this card
    // shows it.
    connect(card, &NotificationGroupCard::activated, this, [this, group] { openEditor(group); });
    return card;
  });
  // The first rows are there at once, as a list built whole had them.
  list_->finishBuilding();
  // The list is brought to the front last, once its first rows are in place.
  body_->setCurrentIndex(2);
}

// With no group the editor starts a new one.
void NotificationGroupsPage::openEditor(const std::optional<NotificationGroup>& group) {
  // The form saves through the groups notifier and shows its own failures; its closing
  // only ends the overlay.
  runUnawaited(openNotificationGroupForm(this, groups_, group), this,
               QStringLiteral("[Avisos] formulario de grupo"), {});
}

}  // namespace morvia
