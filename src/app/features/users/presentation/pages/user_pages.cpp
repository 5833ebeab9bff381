/*
 * Shows the users as a list of cards and lets the reader create or edit one in a form. The form
 * keeps the picked role and stores in chosenRole_ and chosenStores_; a save sends those and not
 * what the widgets hold, so both sections can be cleared and rebuilt when their notifiers change.
 * save() checks the input, calls create or update on the crud notifier and reports success through
 * onClose_. saving_ and resetting_ each hold back a repeat of their own request, and refreshBusy()
 * carries them to the buttons.
 */
#include "features/users/presentation/pages/user_pages.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/layout_clear.h"

#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/elided_text.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/overlays.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/server_text.h"
#include "core/widgets/small_views.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/tick_list.h"
#include "features/device/presentation/providers/org_stores_provider.h"
#include "features/users/domain/user_exception.h"
#include "features/users/domain/user_rules.h"
#include "features/users/presentation/providers/user_providers.h"
#include "features/users/presentation/widgets/users_list_forms.h"
#include "features/users/presentation/widgets/users_widgets.h"

#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

// The scope is kept by reference and used again when a form opens, so it must outlive the page.
UsersPage::UsersPage(Scope& scope, AppRouter& router, QWidget* parent)
    : QWidget(parent), scope_(scope), users_(scope.read(userListProvider)) {
  setObjectName(QStringLiteral("UsersPage"));
  // Made before the page is built, because the builder takes list_ and render() draws into it.
  list_ = new SearchableList({QStringLiteral("Buscar por nombre, email o rol…"), QStringLiteral("usuario"),
                              QStringLiteral("usuarios"),
                              QStringLiteral("Aún no hay usuarios.\nCrea el primero.")});
  buildUsersListPage(this, router, UsersTab::usuarios, list_,
                     {QStringLiteral("Nuevo usuario"), [this] { openUserForm(); }, AppIcon::person},
                     QStringLiteral("NewUserFab"), users_, [this] { render(); });
}

void UsersPage::render() {
  // Each card's click holds its own copy of the user, so the form opens with the values the card
  // was drawn from even if the list has been replaced since.
  showUsersCards<UserEntity>(list_, users_->state(), filterUsers, [this](const UserEntity& u) -> QWidget* {
    return new EntityCard({userBadgeLetter(u.name), u.name, u.email, u.roleName, u.active},
                          [this, u] { openUserForm(u); });
  });
}

void UsersPage::openUserForm(const std::optional<UserEntity>& user) {
  openUsersForm<UserFormPage>(this, scope_, {QStringLiteral("UserFormDialog"), 520}, users_, user);
}

UserFormPage::UserFormPage(Scope& scope, const std::optional<UserEntity>& user, std::function<void(bool)> onClose,
                           QWidget* parent)
    : QWidget(parent),
      user_(user),
      onClose_(std::move(onClose)),
      crud_(scope.read(userCrudProvider)),
      roles_(scope.read(roleListProvider)),
      stores_(scope.read(orgStoresProvider)) {
  setObjectName(QStringLiteral("UserFormPage"));
  const bool edit = user_.has_value();
  // Both choices start from the stored user. For a new one no role is set and no store is ticked
  // until somebody picks them.
  if (edit) {
    chosenRole_ = user_->roleId;
    chosenStores_ = user_->storeIds;
  }
  // The callback given to the frame reports false, which lets the caller tell leaving the form
  // from a successful save.
  const UsersFormFrame frame =
      addUsersFormFrame(this, edit ? QStringLiteral("Editar usuario") : QStringLiteral("Nuevo usuario"), [this] {
        if (onClose_) onClose_(false);
      });
  barSave_ = frame.bar.save;
  barSpinner_ = frame.bar.spinner;
  connect(barSave_, &QPushButton::clicked, this, &UserFormPage::save);
  QWidget* content = frame.content;
  QVBoxLayout* column = frame.column;
  name_ = std::make_unique<LabelledField>(addLabelledField(column, QStringLiteral("Nombre"), QStringLiteral("NameField"), content));
  email_ = std::make_unique<LabelledField>(
      addLabelledField(column, QStringLiteral("Email / Usuario"), QStringLiteral("EmailField"), content));
  email_->edit->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  if (edit) {
    name_->edit->setText(user_->name);
    email_->edit->setText(user_->email);
  }

  column->addWidget(toneLabel(QStringLiteral("Rol"), LabelTone::muted, content));
  // The holder stays in the column while its contents are rebuilt, so the role choice keeps its
  // place between the e-mail and the stores whenever the roles arrive.
  roleHolder_ = new QWidget(content);
  (new QVBoxLayout(roleHolder_))->setContentsMargins(0, 0, 0, 0);
  column->addWidget(roleHolder_);
  roleMessage_ = toneLabel(QString(), LabelTone::error, content, QStringLiteral("RoleFieldMessage"));
  roleMessage_->hide();
  column->addWidget(roleMessage_);

  storesHolder_ = new QWidget(content);
  storesColumn_ = new QVBoxLayout(storesHolder_);
  storesColumn_->setContentsMargins(0, 0, 0, 0);
  column->addSpacing(6);
  column->addWidget(storesHolder_);

  // Editing creates activeSwitch_ and reset_, creating makes password_ and confirmation_, and the
  // pair of the other mode stays null. Code shared by both modes has to test these pointers before
  // using them.
  if (edit) {
    activeSwitch_ = new QCheckBox(QStringLiteral("Activo"), content);
    activeSwitch_->setObjectName(QStringLiteral("ActiveSwitch"));
    activeSwitch_->setChecked(user_->active);
    column->addWidget(activeSwitch_);
    reset_ = new QPushButton(QStringLiteral("Restablecer contraseña"), content);
    reset_->setObjectName(QStringLiteral("ResetPasswordButton"));
    reset_->setProperty("variant", QStringLiteral("text"));
    reset_->setAutoDefault(false);
    connect(reset_, &QPushButton::clicked, this, &UserFormPage::resetPassword);
    column->addWidget(reset_, 0, Qt::AlignLeft);
  } else {
    password_ = std::make_unique<LabelledField>(
        addLabelledField(column, QStringLiteral("Contraseña"), QStringLiteral("PasswordField"), content));
    password_->edit->setEchoMode(QLineEdit::Password);
    confirmation_ = std::make_unique<LabelledField>(
        addLabelledField(column, QStringLiteral("Confirmar contraseña"), QStringLiteral("ConfirmationField"), content));
    confirmation_->edit->setEchoMode(QLineEdit::Password);
  }
  column->addSpacing(12);
  fullSave_ = morvia::fullSaveButton(content);
  connect(fullSave_, &QPushButton::clicked, this, &UserFormPage::save);
  column->addWidget(fullSave_);
  column->addStretch(1);

  // Roles and stores that arrive after the form opened are part of its starting point.
  connect(roles_.get(), &NotifierBase::changed, this, [this] { fillKeepingStart(this, [this] { renderRoles(); }); });
  connect(stores_.get(), &NotifierBase::changed, this, [this] { fillKeepingStart(this, [this] { renderStores(); }); });
  // Drawn after the fields exist: with the lists already loaded, both calls reach fixTabOrder(),
  // which reads name_, email_ and fullSave_.
  renderRoles();
  renderStores();
  // Asked for after the listener is connected, so a change of state that it causes redraws the
  // section.
  stores_->ensureLoaded();
}

// Defined here because the header only declares LabelledField, and unique_ptr needs the complete
// type to delete it.
UserFormPage::~UserFormPage() = default;

QWidget* UserFormPage::firstField() const { return name_->edit; }

namespace {

// Stands in a section whose list has neither a value nor an error yet.
QWidget* thinProgress(QWidget* parent) {
  auto* bar = new BusyIndicator(18, 2, parent);
  bar->setObjectName(QStringLiteral("FieldLoading"));
  return bar;
}

}  // namespace

// Rebuilds the section as an error text, a progress mark or the choice itself; the error is tested
// first and wins over a value. roleBox_ is reset along with the old contents and stays null in the
// first two cases, which save() passes to the check as "no role could be chosen".
void UserFormPage::renderRoles() {
  clearLayout(roleHolder_->layout());
  roleBox_ = nullptr;
  const auto& state = roles_->state();
  if (state.hasError()) {
    roleHolder_->layout()->addWidget(toneLabel(QStringLiteral("Error cargando roles: ") + state.error().message(),
                                               LabelTone::error, roleHolder_, QStringLiteral("RolesError")));
    return;
  }
  if (!state.hasValue()) {
    roleHolder_->layout()->addWidget(thinProgress(roleHolder_));
    return;
  }
  roleBox_ = new QComboBox(roleHolder_);
  roleBox_->setObjectName(QStringLiteral("RoleField"));
  roleBox_->setAccessibleName(QStringLiteral("Rol"));
  fitServerChoices(roleBox_);
  roleBox_->setPlaceholderText(QStringLiteral("Selecciona un rol"));
  // The item's data is the role's id, which is what chosenRole_ stores; the name is for display.
  for (const RoleEntity& r : state.value()) roleBox_->addItem(serverChoice(r.name), r.id);
  // findData() gives -1 when no item has the chosen id, and the box then shows its placeholder.
  // chosenRole_ itself is not touched by the redraw.
  roleBox_->setCurrentIndex(roleBox_->findData(chosenRole_));
  // activated comes from the user's own choice and not from setCurrentIndex(), so rebuilding the
  // box does not overwrite chosenRole_.
  connect(roleBox_, &QComboBox::activated, this, [this](int index) {
    chosenRole_ = roleBox_->itemData(index).toString();
    roleMessage_->hide();
  });
  roleHolder_->layout()->addWidget(roleBox_);
  fixTabOrder();
}

// Qt puts new widgets at the end of the focus chain, so a role box or a tick made after the form
// was built would be reached after the save button. Chaining the whole form again restores the
// order seen on screen. The list contains null for the other mode's fields and for a role box not
// built yet, so chainTabOrder() has to accept nulls.
void UserFormPage::fixTabOrder() {
  chainTabOrder(QList<QWidget*>{name_->edit, email_->edit, roleBox_} + tabStopsIn(storesHolder_) +
                QList<QWidget*>{activeSwitch_, reset_, password_ ? password_->edit : nullptr,
                                confirmation_ ? confirmation_->edit : nullptr, fullSave_});
}

// Works like renderRoles(), except that the heading sits inside the cleared column and is
// therefore added again each time.
void UserFormPage::renderStores() {
  clearLayout(storesColumn_);
  const auto& state = stores_->state();
  storesColumn_->addWidget(toneLabel(QStringLiteral("Tiendas"), LabelTone::muted, storesHolder_));
  if (state.hasError()) {
    storesColumn_->addWidget(toneLabel(QStringLiteral("Error cargando tiendas: ") + state.error().message(),
                                       LabelTone::error, storesHolder_, QStringLiteral("StoresError")));
    return;
  }
  if (!state.hasValue()) {
    storesColumn_->addWidget(thinProgress(storesHolder_));
    return;
  }
  auto* frame = new QFrame(storesHolder_);
  frame->setObjectName(QStringLiteral("StoreMultiSelect"));
  frame->setProperty("field", true);
  auto* rows = new QVBoxLayout(frame);
  rows->setContentsMargins(16, 10, 16, 10);
  if (state.value().isEmpty())
    rows->addWidget(toneLabel(QStringLiteral("No hay tiendas disponibles"), LabelTone::muted, frame));
  // A page of stores at a time, in the form's own scroll: an organisation of thousands of
  // stores costs the form a page of check boxes.
  auto* list = new PagedRowList(frame);
  list->growWithRows();
  list->setAutoFillBackground(false);
  list->viewport()->setAutoFillBackground(false);
  list->widget()->setAutoFillBackground(false);
  list->column()->setContentsMargins(0, 0, 0, 0);
  list->column()->setSpacing(4);
  // The rows are made later than this call, page by page, so the maker owns a copy of the stores.
  // Its indexes stay valid even if the notifier takes a new list meanwhile.
  list->setRows(int(state.value().size()), [this, list, stores = state.value()](int index) -> QWidget* {
    const StoreEntity& s = stores[index];
    auto* row = new QWidget(list->rowsWidget());
    auto* lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    // The box carries no text of its own: a check box lays its text out whole, and a long
    // name set the form's width. The name beside it is one cut line, the address wraps
    // under it.
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* box = new QCheckBox(QStringLiteral("M"), row);
    // The row keeps the height of a box with a line of text beside it.
    box->setMinimumHeight(box->sizeHint().height());
    // The letter was there to be measured; emptied before that, the box would give a size hint
    // without a line of text.
    box->setText(QString());
    box->setObjectName(QStringLiteral("StoreChoice"));
    box->setAccessibleName(oneLineHead(serverText(s.name)));
    box->setProperty("storeId", s.id);
    // The tick comes from chosenStores_, so a row built late or rebuilt shows earlier choices. It
    // is set before toggled is connected, which keeps drawing a row from counting as a choice.
    box->setChecked(chosenStores_.contains(s.id));
    // Adds the id if it is absent and removes every copy of it when unticked. From A, B, unticking
    // A leaves B, and ticking it again gives B, A: the order follows the ticks. An id with no row
    // on screen stays in the list and is sent with the rest.
    connect(box, &QCheckBox::toggled, this, [this, id = s.id](bool on) {
      QStringList copy = chosenStores_;
      if (on && !copy.contains(id)) copy.append(id);
      if (!on) copy.removeAll(id);
      chosenStores_ = copy;
    });
    line->addWidget(box);
    QLabel* name = serverLine(s.name, row);
    name->setObjectName(QStringLiteral("StoreChoiceName"));
    ticksOnClick(name, box);
    line->addWidget(name, 1);
    lines->addLayout(line);
    if (!s.address.isEmpty()) {
      QLabel* address = toneLabel(QString(), LabelTone::muted, row);
      setServerText(address, s.address);
      address->setContentsMargins(28, 0, 0, 0);
      lines->addWidget(address);
    }
    return row;
  });
  list->finishBuilding();
  rows->addWidget(list);
  storesColumn_->addWidget(frame);
  fixTabOrder();
}

// Call it after each change of saving_ or resetting_. The save buttons follow saving_ alone, while
// the reset button is off during either request.
void UserFormPage::refreshBusy() {
  setBarSaving({barSave_, barSpinner_}, saving_);
  fullSave_->setEnabled(!saving_);
  setSaving(fullSave_, saving_);
  if (reset_) reset_->setEnabled(!saving_ && !resetting_);
}

// Both save buttons lead here, and the guard drops a click that comes while a request is running.
void UserFormPage::save() {
  if (saving_) return;
  // When editing, the password fields do not exist and go in as empty strings; the first member
  // tells the check which mode it is judging.
  UserFormInput input{user_.has_value(), name_->edit->text(), email_->edit->text(), chosenRole_, roleBox_ != nullptr,
                      password_ ? password_->edit->text() : QString(),
                      confirmation_ ? confirmation_->edit->text() : QString()};
  const UserFormErrors errors = checkUserForm(input);
  // The messages are set before the return and on every attempt, so all problems show together and
  // one corrected since the last try goes away.
  name_->setMessage(errors.name);
  email_->setMessage(errors.email);
  // Under the role's choice: a refusal puts the keyboard there, as in the fields.
  setFieldError(roleMessage_, errors.role);
  if (password_) password_->setMessage(errors.password);
  if (confirmation_) confirmation_->setMessage(errors.confirmation);
  if (errors.any()) return;

  saving_ = true;
  refreshBusy();
  // Ends both requests. After a success onClose_ may take the form down, so nothing of it is
  // touched afterwards and saving_ stays set. After a failure the form keeps what was typed and is
  // released for another try; failure is read only then and must not be null.
  const auto done = [this](bool ok, const Failure* failure) {
    if (ok) {
      if (onClose_) onClose_(true);
      return;
    }
    SnackBar::show(this, QStringLiteral("Error: ") + failure->message(), SnackBarKind::error);
    saving_ = false;
    refreshBusy();
  };
  // The check saw the text as typed, but the name and e-mail are sent trimmed: " Ana " becomes
  // "Ana". The password goes out exactly as typed.
  const QString name = input.name.trimmed();
  const QString email = input.email.trimmed();
  if (user_) {
    // Starting from a copy keeps what the form does not edit, such as the id, as it came from the
    // list.
    UserEntity changed = *user_;
    changed.name = name;
    changed.email = email;
    changed.roleId = chosenRole_;
    changed.active = activeSwitch_->isChecked();
    changed.storeIds = chosenStores_;
    onUi(
        crud_->updateUser(changed), this, [done] { done(true, nullptr); },
        [done](const Failure& f) { done(false, &f); });
  } else {
    onUi(
        crud_->createUser(NewUser{name, email, input.password, chosenRole_, chosenStores_}), this,
        [done](const QString&) { done(true, nullptr); }, [done](const Failure& f) { done(false, &f); });
  }
}

// Needs a stored user, since the request goes by id. Nothing is sent until the question is
// answered with yes; resetting_ is then held until either outcome, and both release the button.
void UserFormPage::resetPassword() {
  if (!user_ || resetting_ || saving_) return;
  const DestructiveConfirm ask{QStringLiteral("Restablecer contraseña"),
                               QStringLiteral("Enviaremos una contraseña provisoria al correo registrado de ") +
                                   user_->name + QStringLiteral(". Tendrá que crear una propia al ingresar."),
                               QStringLiteral("Enviar"),
                               420,
                               QStringLiteral("ResetPasswordDialog"),
                               QStringLiteral("ResetPasswordConfirm")};
  onAnswer(
      confirmDestructive(this, ask), this,
      [this](bool yes) {
        if (!yes) return;
        resetting_ = true;
        refreshBusy();
        onUi(
            crud_->resetUserPassword(user_->id), this,
            [this](const QString& masked) {
              SnackBar::show(this, QStringLiteral("Contraseña provisoria enviada a ") + masked);
              resetting_ = false;
              refreshBusy();
            },
            [this](const Failure& f) {
              // A UserException brings a message fit to show alone; other failures get the "Error:
              // " prefix.
              SnackBar::show(this, f.is<UserException>() ? f.message() : QStringLiteral("Error: ") + f.message(),
                             SnackBarKind::error);
              resetting_ = false;
              refreshBusy();
            });
      });
}

}  // namespace morvia
