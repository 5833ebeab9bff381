/*
 * Shows the roles as searchable cards and edits one role in a form that opens from a card or the
 * new-role button. The form keeps the module choices in access_, not in its widgets: each control
 * changes access_, then a queued renderModules throws the cards away and builds them again from
 * it. Name and description live in their fields until save() reads them. save() checks the input,
 * sends one create or update call, and reports success through onClose_(true) or shows the failure
 * and lets the user try again. While saving_ is set, both save buttons are disabled.
 */
#include "features/users/presentation/pages/role_pages.h"

#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/focus_rules.h"
#include "core/widgets/growing_text_box.h"
#include "core/widgets/overlays.h"
#include "core/widgets/small_views.h"
#include "core/widgets/snack_bar.h"
#include "features/users/domain/user_rules.h"
#include "features/users/presentation/providers/user_providers.h"
#include "features/users/presentation/widgets/users_list_forms.h"
#include "features/users/presentation/widgets/users_widgets.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

RolesPage::RolesPage(Scope& scope, AppRouter& router, QWidget* parent)
    : QWidget(parent), scope_(scope), roles_(scope.read(roleListProvider)) {
  setObjectName(QStringLiteral("RolesPage"));
  list_ = new SearchableList({QStringLiteral("Buscar por nombre o descripción…"), QStringLiteral("rol"), QStringLiteral("roles"),
                              QStringLiteral("Aún no hay roles.\nCrea el primero.")});
  buildUsersListPage(this, router, UsersTab::roles, list_,
                     {QStringLiteral("Nuevo rol"), [this] { openRoleForm(); }, AppIcon::add},
                     QStringLiteral("NewRoleFab"), roles_, [this] { render(); });
}

void RolesPage::render() {
  showUsersCards<RoleEntity>(list_, roles_->state(), filterRoles, [this](const RoleEntity& r) -> QWidget* {
    // The click handler holds its own copy of the role, so the form opens with the role as the
    // card showed it, whatever has happened to the list since.
    return new EntityCard({QString(), r.name, r.description, roleAccessSummary(r), r.active},
                          [this, r] { openRoleForm(r); });
  });
}

void RolesPage::openRoleForm(const std::optional<RoleEntity>& role) {
  openUsersForm<RoleFormPage>(this, scope_, {QStringLiteral("RoleFormDialog"), 560}, roles_, role);
}

// A missing role means a new one: access_ then starts with nothing granted, and save() creates
// instead of updating. The role is copied into role_, so the form does not depend on the caller's
// object.
RoleFormPage::RoleFormPage(Scope& scope, const std::optional<RoleEntity>& role, std::function<void(bool)> onClose,
                           QWidget* parent)
    : QWidget(parent),
      role_(role),
      onClose_(std::move(onClose)),
      crud_(scope.read(roleCrudProvider)),
      access_(role ? role->permissions : QList<PermissionEntity>{}) {
  setObjectName(QStringLiteral("RoleFormPage"));
  const UsersFormFrame frame =
      addUsersFormFrame(this, role_ ? QStringLiteral("Editar rol") : QStringLiteral("Nuevo rol"), [this] {
        if (onClose_) onClose_(false);
      });
  barSave_ = frame.bar.save;
  barSpinner_ = frame.bar.spinner;
  connect(barSave_, &QPushButton::clicked, this, &RoleFormPage::save);
  QWidget* content = frame.content;
  QVBoxLayout* column = frame.column;
  name_ = std::make_unique<LabelledField>(
      addLabelledField(column, QStringLiteral("Nombre del rol"), QStringLiteral("RoleNameField"), content));
  column->addWidget(toneLabel(QStringLiteral("Descripción"), LabelTone::muted, content));
  // As tall as the description, two lines at least: the form scrolls, the box does not.
  description_ = new GrowingTextBox(content);
  description_->setObjectName(QStringLiteral("RoleDescriptionField"));
  description_->setAccessibleName(QStringLiteral("Descripción"));
  column->addWidget(description_);
  if (role_) {
    name_->edit->setText(role_->name);
    description_->setPlainText(role_->description);
  }

  column->addSpacing(12);
  auto* heading = toneLabel(QStringLiteral("Acceso"), LabelTone::normal, content);
  heading->setProperty("role", QStringLiteral("headerTitle"));
  column->addWidget(heading);
  column->addWidget(toneLabel(QStringLiteral("Elegí a qué módulos entra el rol y, si hace falta, a qué páginas de cada uno."),
                              LabelTone::muted, content));
  auto* note = new QHBoxLayout;
  auto* info = new QLabel(content);
  // The pixmap has the theme's colour and the screen's pixel ratio drawn into it, so it must be
  // painted again when the theme changes; a plain setPixmap would keep the old colour.
  const auto paintInfo = [info] {
    info->setPixmap(iconPixmap(AppIcon::info, AppTheme::of(info).colors.onSurfaceVariant, 16, info->devicePixelRatioF()));
  };
  paintInfo();
  redrawOnThemeChange(info, paintInfo);
  note->addWidget(info, 0, Qt::AlignTop);
  note->addWidget(toneLabel(QStringLiteral("Los cambios se aplican la próxima vez que la persona inicie sesión."),
                            LabelTone::muted, content),
                  1);
  column->addLayout(note);
  // A role stored without permissions opens every module today; the editor cannot keep
  // that by switching everything off, so it says so.
  if (role_ && role_->permissions.isEmpty())
    column->addWidget(toneLabel(QStringLiteral("Hoy este rol tiene acceso a todos los módulos. Para mantenerlo, "
                                               "activa cada módulo antes de guardar."),
                                LabelTone::bold, content, QStringLiteral("FullAccessNote")));
  // Stays hidden until save() is refused for want of a module; the next change to any module
  // control hides it again.
  refusal_ = toneLabel(QString(), LabelTone::error, content, QStringLiteral("RoleRefusal"));
  refusal_->hide();
  column->addWidget(refusal_);

  // The cards get a holder of their own so that renderModules can tell whether the keyboard is
  // inside them and collect their tab stops, and save() can send the keyboard there.
  auto* modulesHolder = new QWidget(content);
  modules_ = new QVBoxLayout(modulesHolder);
  modules_->setContentsMargins(0, 4, 0, 4);
  modules_->setSpacing(8);
  column->addWidget(modulesHolder);

  fullSave_ = morvia::fullSaveButton(content);
  fullSave_->setIcon(QIcon());
  connect(fullSave_, &QPushButton::clicked, this, &RoleFormPage::save);
  column->addWidget(fullSave_);
  column->addStretch(1);
  // Must come last: it chains the tab order through name_, description_ and fullSave_ and enables
  // both save buttons, so all of these have to exist.
  renderModules();
}

RoleFormPage::~RoleFormPage() = default;

QWidget* RoleFormPage::firstField() const { return name_->edit; }

namespace {

QPushButton* choiceButton(const QString& text, bool chosen, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setProperty("segmented", true);
  b->setProperty("chosen", chosen);
  b->setCheckable(true);
  b->setChecked(chosen);
  // In a dialog a push button is auto-default, and Enter could press it; these only change a
  // choice, so they opt out.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// Rebuilds every module card from access_, then restores the keyboard focus, the tab order and the
// state of the save buttons, which all depended on the old cards.
void RoleFormPage::renderModules() {
  // The control that has the keyboard gets it back in the new cards.
  QString focusedName, focusedKey;
  if (QWidget* f = QApplication::focusWidget(); f && modules_->parentWidget()->isAncestorOf(f)) {
    focusedName = f->objectName();
    // Only the page ticks carry "sectionKey". For any other control this is empty, and the walk up
    // to the card below takes the module's key instead.
    focusedKey = f->property("sectionKey").toString();
    for (QWidget* w = f; w; w = w->parentWidget())
      if (w->objectName() == QStringLiteral("ModuleAccessCard")) {
        if (focusedKey.isEmpty()) focusedKey = w->property("moduleKey").toString();
        break;
      }
  }
  // Runs from the constructor or queued after a change, never inside a card's signal,
  // so the old cards can go at once.
  while (QLayoutItem* item = modules_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // Copied into each handler, because this local is gone by the time a control is clicked. The
  // queued call has the page as its context, so it is dropped if the page is destroyed first.
  const auto changed = [this] {
    refusal_->hide();
    // Later: the clicked control is still running its signal.
    QMetaObject::invokeMethod(this, [this] { renderModules(); }, Qt::QueuedConnection);
  };
  for (const ModuleDef& m : access_.catalogue()) {
    // Created without a parent; adding it to modules_ below gives it to the holder, which then
    // owns it.
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("ModuleAccessCard"));
    card->setProperty("moduleKey", m.key);
    card->setProperty("card", true);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(6);
    auto* on = new QCheckBox(m.label, card);
    on->setObjectName(QStringLiteral("ModuleSwitch"));
    // Set before the signal is connected. The other way round, drawing a module that is on would
    // count as a change and queue another rebuild, which would do the same without end.
    on->setChecked(access_.isOn(m.key));
    connect(on, &QCheckBox::toggled, this, [this, key = m.key, changed](bool value) {
      access_.switchModule(key, value);
      changed();
    });
    column->addWidget(on);
    // A module without pages in the catalogue has nothing to choose between, so its switch is all
    // it shows.
    if (access_.isOn(m.key) && !m.sections.isEmpty()) {
      auto* divider = new QFrame(card);
      divider->setProperty("divider", true);
      column->addWidget(divider);
      auto* choices = new QHBoxLayout;
      auto* all = choiceButton(QStringLiteral("Todas las páginas"), !access_.isPartial(m.key), card);
      all->setObjectName(QStringLiteral("AllPagesChoice"));
      auto* some = choiceButton(QStringLiteral("Solo algunas"), access_.isPartial(m.key), card);
      some->setObjectName(QStringLiteral("SomePagesChoice"));
      connect(all, &QPushButton::clicked, this, [this, key = m.key, changed] {
        access_.choosePartial(key, false);
        changed();
      });
      // clicked also fires on the choice already made. After the last page is unticked, pressing
      // "Solo algunas" again therefore grants the first page and makes the module valid.
      connect(some, &QPushButton::clicked, this, [this, key = m.key, changed] {
        access_.choosePartial(key, true);
        changed();
      });
      choices->addWidget(all);
      choices->addWidget(some);
      choices->addStretch(1);
      column->addLayout(choices);
    }
    if (access_.isPartial(m.key)) {
      for (const ModuleSection& s : m.sections) {
        auto* tick = new QCheckBox(s.description.isEmpty() ? s.label : s.label + QStringLiteral("\n") + s.description, card);
        tick->setObjectName(QStringLiteral("SectionTick"));
        tick->setProperty("sectionKey", s.permissionKey);
        // Ticked before connecting, for the same reason as the module's switch.
        tick->setChecked(access_.isGranted(s.permissionKey));
        connect(tick, &QCheckBox::toggled, this, [this, key = s.permissionKey, changed](bool value) {
          access_.tickSection(key, value);
          changed();
        });
        column->addWidget(tick);
      }
    }
    if (access_.isInvalid(m.key))
      column->addWidget(toneLabel(QStringLiteral("Elegí al menos una página, o volvé a \"Todas las páginas\"."),
                                  LabelTone::error, card, QStringLiteral("ModuleInvalid")));
    modules_->addWidget(card);
    // The new control is found by object name and key. With "catalog.products" focused, the card
    // "catalog" matches by prefix, and the key picks the right one among its ticks, which share a
    // name. For a switch or choice the key is "catalog" itself, and the name alone is enough
    // within the card.
    if (!focusedName.isEmpty() && (focusedKey == m.key || focusedKey.startsWith(m.key + QLatin1Char('.'))))
      for (QWidget* w : card->findChildren<QWidget*>(focusedName))
        if (w->property("sectionKey").toString() == focusedKey || focusedKey == m.key) {
          w->setFocus();
          break;
        }
  }
  // Newly created widgets join the end of the focus chain, which would put the cards after the
  // save button, so the order is set again after each rebuild: name, description, cards, save.
  chainTabOrder(QList<QWidget*>{name_->edit, description_} + tabStopsIn(modules_->parentWidget()) +
                QList<QWidget*>{fullSave_});
  // The change that caused the rebuild may have made a module invalid or valid again, and the save
  // buttons follow that.
  refreshBusy();
}

// The one place that derives the buttons' state from saving_ and access_. Call it after changing
// either, or the buttons keep showing the earlier state.
void RoleFormPage::refreshBusy() {
  setBarSaving({barSave_, barSpinner_}, saving_);
  const bool enabled = !saving_ && !access_.hasInvalid();
  barSave_->setEnabled(enabled);
  fullSave_->setEnabled(enabled);
  setSaving(fullSave_, saving_);
}

void RoleFormPage::save() {
  // The same conditions that disable the buttons, tested again so that a call arriving by another
  // way cannot start a second request or send a partial module without pages.
  if (saving_ || access_.hasInvalid()) return;
  const bool nameMissing = name_->edit->text().trimmed().isEmpty();
  // An empty message clears the one left by an earlier attempt.
  name_->setMessage(nameMissing ? QStringLiteral("Requerido") : QString());
  if (nameMissing) return;
  if (const auto refusal = access_.saveRefusal()) {
    refusal_->setText(*refusal);
    refusal_->show();
    // What mends it is the modules' switches below the message: the keyboard goes to
    // the first one, every time, as it goes to a refused field.
    keyboardToRefusedField(modules_->parentWidget());
    return;
  }
  saving_ = true;
  refreshBusy();
  // Starting from the loaded role carries its id and active flag, which this form does not edit,
  // into the update. A new role starts with an empty id.
  RoleEntity out = role_.value_or(RoleEntity{});
  out.name = name_->edit->text().trimmed();
  out.description = description_->toPlainText().trimmed();
  out.permissions = access_.permissionsToSave();
  // Clearing saving_ enables the buttons again, and the fields and access_ still hold the user's
  // input, so the save can simply be repeated.
  const auto failed = [this](const Failure& f) {
    SnackBar::show(this, QStringLiteral("Error: ") + f.message(), SnackBarKind::error);
    saving_ = false;
    refreshBusy();
  };
  // saving_ stays set on success, so the form cannot send the role twice while it is being closed.
  const auto saved = [this] {
    if (onClose_) onClose_(true);
  };
  if (role_)
    onUi(crud_->updateRole(out), this, saved, failed);
  else
    onUi(crud_->createRole(out), this, [saved](const QString&) { saved(); }, failed);
}

}  // namespace morvia
