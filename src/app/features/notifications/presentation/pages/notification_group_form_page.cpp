/*
 * Builds the editor of one notification group in two stages and sends its result through the
 * groups notifier. The constructor lays out the title, a stack with a spinner and an empty form,
 * and the buttons. render(), run at once and on each change of the notifier, has the form filled
 * the first time the state holds data. From then on ticks are copied into eventKeys_ and userIds_,
 * which submit() sends together with the name. Saving and deleting share one path:
 * setSaving(true), the notifier's future, then finish(), which either asks to close or unlocks the
 * editor and shows the error.
 */
#include "features/notifications/presentation/pages/notification_group_form_page.h"
#include "core/utils/number_text.h"

#include "core/theme/app_theme.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/overlays.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/tick_list.h"
#include "core/widgets/initial_focus.h"
#include "features/notifications/presentation/providers/notification_groups_notifier.h"
#include "features/notifications/presentation/widgets/notification_icons.h"
#include "features/settings/presentation/widgets/settings_module_scaffold.h"

#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// Both labels belong to the returned box, so the pointer handed out through subtitleOut lives only
// as long as the box does. Pass null when the subtitle stays fixed.
QWidget* groupSectionHeader(const QString& title, const QString& subtitle, QLabel** subtitleOut, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 16, 0, 4);
  column->setSpacing(2);
  auto* heading = new QLabel(title, box);
  heading->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700;"));
  column->addWidget(heading);
  auto* sub = new QLabel(subtitle, box);
  sub->setProperty("muted", true);
  sub->setWordWrap(true);
  column->addWidget(sub);
  if (subtitleOut) *subtitleOut = sub;
  return box;
}

}  // namespace

NotificationGroupFormPage::NotificationGroupFormPage(std::shared_ptr<NotificationGroupsNotifier> groups,
                                                     std::optional<NotificationGroup> group, QWidget* parent)
    : QWidget(parent), groups_(std::move(groups)), group_(std::move(group)) {
  setObjectName(QStringLiteral("NotificationGroupFormPage"));
  // The ticks are copied before anything is laid out: with data already loaded, the render() at
  // the end of this constructor builds the lists from these two members.
  if (group_) {
    eventKeys_ = group_->events;
    userIds_ = group_->userIds;
  }
  const AppTheme theme = AppTheme::of(parent);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(24, 20, 16, 8);
  auto* title = new QLabel(group_ ? QStringLiteral("Editar grupo") : QStringLiteral("Nuevo grupo"), this);
  title->setProperty("role", QStringLiteral("headerTitle"));
  title->setObjectName(QStringLiteral("DialogTitle"));
  header->addWidget(title, 1);
  // A new group has nothing to delete, so delete_ stays null for it and setSaving() has to check
  // the pointer.
  if (group_) {
    delete_ = new QToolButton(this);
    delete_->setAutoRaise(true);
    delete_->setToolTip(QStringLiteral("Eliminar grupo"));
    delete_->setAccessibleName(QStringLiteral("Eliminar grupo"));
    markDestructive(delete_);
    delete_->setIcon(QIcon(notifIconPixmap(NotifIcon::trash, theme.colors.error, 22, devicePixelRatioF())));
    delete_->setIconSize(QSize(22, 22));
    delete_->setFixedSize(40, 40);
    connect(delete_, &QToolButton::clicked, this, &NotificationGroupFormPage::requestDelete);
    header->addWidget(delete_);
  }
  column->addLayout(header);

  // The order of the pages matters: render() picks 0 for the spinner and 1 for the form.
  stack_ = new QStackedWidget(this);
  auto* loading = new QWidget;
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addWidget(new BusyIndicator(36, 4, loading), 0, Qt::AlignCenter);
  stack_->addWidget(loading);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* form = new QWidget;
  formColumn_ = new QVBoxLayout(form);
  formColumn_->setContentsMargins(24, 8, 24, 16);
  formColumn_->setSpacing(4);
  scroll->setWidget(form);
  stack_->addWidget(scroll);
  column->addWidget(stack_, 1);

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(24, 12, 24, 20);
  bar->addStretch(1);
  cancel_ = new QPushButton(QStringLiteral("Cancelar"), this);
  cancel_->setProperty("variant", QStringLiteral("text"));
  // An auto-default button inside a QDialog is pressed by Enter. With this off for both buttons,
  // Enter in the name field reaches submit() through returnPressed alone.
  cancel_->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, &NotificationGroupFormPage::closeRequested);
  bar->addWidget(cancel_);
  save_ = new QPushButton(QStringLiteral("Guardar"), this);
  save_->setProperty("variant", QStringLiteral("filled"));
  save_->setAutoDefault(false);
  save_->setMinimumWidth(120);
  // The spinner is a child of the button but in no layout; setSaving() finds it by its object name
  // and places it by hand.
  auto* spinner = new BusyIndicator(18, 2, save_);
  spinner->setObjectName(QStringLiteral("SaveSpinner"));
  spinner->hide();
  connect(save_, &QPushButton::clicked, this, &NotificationGroupFormPage::submit);
  bar->addWidget(save_);
  column->addLayout(bar);

  // The editor doesn't ask the notifier to load: it draws the state it finds now and follows later
  // changes, with the spinner up until data is there.
  connect(groups_.get(), &NotifierBase::changed, this, &NotificationGroupFormPage::render);
  render();
}

QSize NotificationGroupFormPage::sizeHint() const { return {kMaxWidth, kMaxHeight}; }

// Empty until buildForm() has made the lists.
QList<QCheckBox*> NotificationGroupFormPage::eventBoxes() const { return events_ ? events_->boxes() : QList<QCheckBox*>{}; }
QList<QCheckBox*> NotificationGroupFormPage::userBoxes() const { return users_ ? users_->boxes() : QList<QCheckBox*>{}; }

// Once built, the form stays in view. If the state goes from data to loading and back, what was
// typed and ticked is kept and Save is merely disabled in between.
void NotificationGroupFormPage::render() {
  const bool loaded = groups_->state().kind() == NotificationGroupsValue::Kind::Data;
  if (loaded && !built_) buildForm();
  stack_->setCurrentIndex(built_ ? 1 : 0);
  save_->setEnabled(!saving_ && loaded);
}

// Runs once, from render(), which has already checked that the state holds data. The rows are
// those of that moment: a later change of the notifier's events or users doesn't reach an open
// form.
void NotificationGroupFormPage::buildForm() {
  built_ = true;
  const NotificationGroupsState& state = groups_->state().value();
  auto* form = formColumn_->parentWidget();

  auto* nameBox = new QWidget(form);
  auto* nameColumn = new QVBoxLayout(nameBox);
  nameColumn->setContentsMargins(0, 0, 0, 0);
  nameColumn->setSpacing(4);
  name_ = new QLineEdit(group_ ? group_->name : QString(), nameBox);
  name_->setPlaceholderText(QStringLiteral("Finanzas"));
  name_->setAccessibleName(QStringLiteral("Nombre"));
  nameColumn->addWidget(name_);
  nameError_ = new QLabel(QStringLiteral("Campo requerido"), nameBox);
  nameError_->setProperty("role", QStringLiteral("error"));
  nameError_->setStyleSheet(QStringLiteral("font-size: 12px;"));
  nameError_->hide();
  nameColumn->addWidget(nameError_);
  connect(name_, &QLineEdit::returnPressed, this, &NotificationGroupFormPage::submit);
  // The message goes once a name is there (typed or filled in).
  connect(name_, &QLineEdit::textChanged, nameError_, [this](const QString& text) {
    if (!text.trimmed().isEmpty()) nameError_->hide();
  });
  formColumn_->addWidget(new SettingRow(QStringLiteral("Nombre"), nameBox, form));

  formColumn_->addWidget(groupSectionHeader(QStringLiteral("Avisos que recibe"),
                                            QStringLiteral("Un aviso sin ningún grupo no le llega a nadie."), nullptr,
                                            form));
  // The event kinds and the users are the server's lists: whatever their length, a search
  // and a page of ticks each, every name one cut line.
  QList<TickList::Item> eventItems;
  eventItems.reserve(state.events.size());
  for (const auto& event : state.events) eventItems.append({event.key, event.label, event.description});
  events_ = new TickList(eventItems, eventKeys_, QStringLiteral("Buscar aviso…"), QStringLiteral("GroupEventOption"), form);
  events_->setObjectName(QStringLiteral("GroupEvents"));
  // The form scrolls as a whole: one scroll bar reaches every row.
  events_->growWithRows();
  events_->setRowExtra([](const TickList::Item& item, QCheckBox* box, QVBoxLayout*, QWidget*) {
    box->setProperty("eventKey", item.id);
  });
  // Until the first toggle eventKeys_ is the group's own list as it came, so saving only a new
  // name sends the same keys back. After a toggle it is replaced whole by what the list reports.
  connect(events_, &TickList::toggled, this, [this] { eventKeys_ = events_->ticked(); });
  formColumn_->addWidget(events_);

  formColumn_->addWidget(groupSectionHeader(QStringLiteral("Integrantes"), QString(), &membersSubtitle_, form));
  QList<TickList::Item> userItems;
  userItems.reserve(state.users.size());
  for (const auto& user : state.users) {
    QString detail = user.roleName;
    // Inactive users stay in the list with a note, so a member who was deactivated can still be
    // seen and unticked. A role "Ventas" then reads "Ventas · inactivo, no recibe avisos".
    if (!user.active) detail += QStringLiteral(" · inactivo, no recibe avisos");
    userItems.append({user.id, user.name, detail});
  }
  users_ = new TickList(userItems, userIds_, QStringLiteral("Buscar persona…"), QStringLiteral("GroupUserOption"), form);
  users_->setObjectName(QStringLiteral("GroupUsers"));
  users_->growWithRows();
  users_->setRowExtra([](const TickList::Item& item, QCheckBox* box, QVBoxLayout*, QWidget*) {
    box->setProperty("userId", item.id);
  });
  // The slot below keeps its own copy of this lambda, which holds only the page pointer and so
  // works after buildForm() returns.
  const auto updateMembers = [this] {
    membersSubtitle_->setText(userIds_.isEmpty() ? QStringLiteral("Nadie seleccionado.")
                                                 : countText(userIds_.size(), QStringLiteral("seleccionado."),
                                                             QStringLiteral("seleccionados.")));
  };
  connect(users_, &TickList::toggled, this, [this, updateMembers] {
    userIds_ = users_->ticked();
    updateMembers();
  });
  // Called by hand because the ticks a group starts with were set before toggled was connected;
  // without this the subtitle would stay blank until the first click.
  updateMembers();
  formColumn_->addWidget(users_);
  // Takes the height left over, so a short form stays at the top instead of spreading out.
  formColumn_->addStretch(1);
  // When the data arrives after the dialog has opened, openNotificationGroupForm() found no field
  // to focus; for a new group this line does it then.
  if (!group_) name_->setFocus();
}

// The lists may still be null here, because a group can be deleted while the form is waiting for
// its data. The closing render() settles the Save button, which depends on both saving_ and the
// loaded state.
void NotificationGroupFormPage::setSaving(bool saving) {
  saving_ = saving;
  if (delete_) delete_->setEnabled(!saving);
  cancel_->setEnabled(!saving);
  if (events_) events_->setEnabled(!saving);
  if (users_) users_->setEnabled(!saving);
  // The text is emptied so the spinner can stand in its place; the button's minimum width keeps it
  // from shrinking. With a button 120 wide and a spinner 18 wide, the spinner goes to x = (120 -
  // 18) / 2 = 51.
  save_->setText(saving ? QString() : QStringLiteral("Guardar"));
  if (auto* spinner = save_->findChild<BusyIndicator*>(QStringLiteral("SaveSpinner"))) {
    spinner->move((save_->width() - spinner->width()) / 2, (save_->height() - spinner->height()) / 2);
    spinner->setVisible(saving);
  }
  render();
}

// No value means success; any string, even an empty one, counts as a failure. On success saving_
// stays true, so the buttons remain locked while the dialog closes.
void NotificationGroupFormPage::finish(const std::optional<QString>& error) {
  if (!error) {
    Q_EMIT closeRequested();
    return;
  }
  setSaving(false);
  SnackBar::show(this, *error, SnackBarKind::error);
}

// Enter in the name field comes here even while Save is disabled, so a second request is stopped
// by saving_. Before the form is built there is no name field to read.
void NotificationGroupFormPage::submit() {
  if (saving_ || !built_) return;
  // A name of blanks counts as missing, and " Finanzas " is saved as "Finanzas".
  const QString name = name_->text().trimmed();
  nameError_->setVisible(name.isEmpty());
  if (name.isEmpty()) {
    name_->setFocus();
    return;
  }
  setSaving(true);
  // The fields go by position, members before event keys. Both are lists of strings, so swapping
  // them would still compile.
  NotificationGroup group{group_ ? group_->id : QString(), name, userIds_, eventKeys_};
  // The dialog can be closed by a click outside while the request runs. The guarded pointer turns
  // null when the page is destroyed, and the late answer is then dropped.
  QPointer<NotificationGroupFormPage> self = this;
  onUi(
      groups_->save(group), this, [self](const std::optional<QString>& error) {
        if (self) self->finish(error);
      },
      [self](const Failure& failure) {
        if (self) self->finish(failure.message());
      });
}

// The editor is locked only after the answer is yes, so a refusal leaves it as it was. The result
// then takes the same way through finish() as a save.
void NotificationGroupFormPage::requestDelete() {
  if (!group_ || saving_) return;
  const QString id = group_->id;
  onAnswer(
      confirmDeleteNotificationGroup(this, group_->name), this,
      [this, id](bool yes) {
        if (!yes) return;
        setSaving(true);
        QPointer<NotificationGroupFormPage> self = this;
        onUi(
            groups_->deleteGroup(id), this,
            [self](const std::optional<QString>& error) {
              if (self) self->finish(error);
            },
            [self](const Failure& failure) {
              if (self) self->finish(failure.message());
            });
      });
}

// The form is made without a parent and handed to the dialog. The overlay's bool is dropped: the
// returned future tells that the dialog closed, not whether anything was saved.
Future<void> openNotificationGroupForm(QWidget* context, std::shared_ptr<NotificationGroupsNotifier> groups,
                                        std::optional<NotificationGroup> group) {
  auto* form = new NotificationGroupFormPage(std::move(groups), std::move(group));
  auto* dialog = new AppDialog(context, form, NotificationGroupFormPage::kMaxWidth);
  dialog->setObjectName(QStringLiteral("NotificationGroupDialog"));
  QObject::connect(form, &NotificationGroupFormPage::closeRequested, dialog, &ModalOverlay::dismiss);
  auto closed = presentForResult<bool>(dialog).then([](const std::optional<bool>&) {});
  // Typing goes to the name, not to the first button of the dialog.
  if (form->nameField()) form->nameField()->setFocus();
  return closed;
}

// Only asks; the deletion is up to the caller, which has to check the answer.
Future<bool> confirmDeleteNotificationGroup(QWidget* context, const QString& name) {
  return confirmDestructive(
      context, {.title = QStringLiteral("Eliminar grupo"),
                .text = QStringLiteral("¿Eliminar \"") + name +
                        QStringLiteral("\"? Sus integrantes dejarán de recibir los avisos de este grupo."),
                .confirmText = QStringLiteral("Eliminar"),
                .width = 440,
                .dialogName = QStringLiteral("ConfirmDeleteNotificationGroup"),
                .confirmName = QStringLiteral("ConfirmDelete")});
}

}  // namespace morvia
