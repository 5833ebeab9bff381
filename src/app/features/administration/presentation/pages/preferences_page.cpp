/*
 * Shows the organisation's selling preferences as one form and keeps the controls a mirror of the
 * notifier's state. A control the user touches calls a setter on the notifier, and the notifier's
 * changed signal runs render(), which picks the loading, error or content face and writes the
 * state back into the controls. The combo boxes and switches are listened to through activated and
 * clicked, which Qt emits for user actions and not for values set by code, so render() does not
 * feed back into the setters. save() sends what the notifier holds, not what it reads from the
 * widgets.
 */
#include "features/administration/presentation/pages/preferences_page.h"

#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"
#include "core/session/session_provider.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/small_views.h"
#include "core/widgets/snack_bar.h"
#include "features/administration/presentation/widgets/admin_form_parts.h"
#include "features/administration/presentation/widgets/pos_layout_picker.h"
#include "features/administration/presentation/providers/preferences_notifier.h"
#include "features/settings/presentation/widgets/settings_module_scaffold.h"
#include "features/settings/presentation/widgets/settings_save_button.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// PlainText turns off QLabel's guess at rich text, so a text with angle brackets is shown as
// written.
QLabel* mutedText(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setProperty("muted", true);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// A title with its subtitle below, and the control at the end of the row.
QWidget* preferenceRow(const QString& title, const QString& subtitle, QWidget* control, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 4, 0, 4);
  line->setSpacing(16);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* heading = new QLabel(title, row);
  heading->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 500;"));
  texts->addWidget(heading);
  texts->addWidget(mutedText(subtitle, row));
  // Stretch 1 here against 0 for the control gives the texts the spare width, which pushes the
  // control to the end of the row.
  line->addLayout(texts, 1);
  // Callers create the control with the card as its parent; from here the row owns it and deletes
  // it.
  control->setParent(row);
  line->addWidget(control, 0, Qt::AlignVCenter);
  return row;
}

// Each entry carries its value as a qint64 in the item data, so code must read currentData() and
// not the index: in the notice box "1 semana antes" sits at index 3 and holds 7. selectData()
// looks values up with the same type.
QComboBox* choiceBox(const QList<std::pair<QString, qint64>>& choices, QWidget* parent) {
  auto* box = new QComboBox(parent);
  for (const auto& [label, value] : choices) box->addItem(label, QVariant::fromValue(value));
  box->setMinimumWidth(180);
  return box;
}

// Selects by value, not by position. findData() gives -1 for a value that is not in the box, and
// setCurrentIndex(-1) then leaves it with no choice: 5 in the notice box, which holds 0, 1, 3, 7
// and 15, shows blank. The blocker also keeps currentIndexChanged quiet, so a refresh from the
// state never looks like a pick.
void selectData(QComboBox* box, qint64 value) {
  const QSignalBlocker quiet(box);
  box->setCurrentIndex(box->findData(QVariant::fromValue(value)));
}

}  // namespace

// Order matters here: the controls are created first, then render() is connected and called,
// because render() dereferences them once the state is neither loading nor failed.
PreferencesPage::PreferencesPage(Scope& scope, AppRouter& router, QWidget* parent)
    : QWidget(parent), notifier_(makePreferencesNotifier(scope)), clock_(scope.read(clockProvider)) {
  setObjectName(QStringLiteral("PreferencesPage"));
  // The organisation is read once, when the page is built; without a session the id stays empty,
  // and save() passes it on as it is.
  const auto session = scope.read(sessionProvider)->session();
  orgId_ = session ? session->orgId : QString();

  faces_ = makeAdminPageStack();
  // load() never fails: a failure comes back as the load error in the state.
  error_ = new SettingsErrorView(QStringLiteral("No se pudieron cargar las preferencias."),
                                 [this] { onNotifierAnswer(notifier_->load(), this, [](const auto&...) {}); },
                                 faces_.errorHolder);
  // The holder must come out of makeAdminPageStack() with a layout already set, since it is used
  // here unchecked.
  faces_.errorHolder->layout()->addWidget(error_);

  AdminScrollPage page = makeAdminScrollPage();
  content_ = page.scroll;

  QFrame* note = makeAdminCard();
  auto* noteRow = new QHBoxLayout(note);
  noteRow->setContentsMargins(16, 12, 16, 12);
  noteRow->setSpacing(12);
  auto* noteIcon = new QLabel(note);
  // The pixmap has the theme's colour and the screen's pixel ratio baked in, so it is drawn once
  // now and again whenever the theme changes. The label is captured by value because the callback
  // outlives this constructor.
  const auto paintNoteIcon = [noteIcon] {
    noteIcon->setPixmap(iconPixmap(AppIcon::info, AppTheme::of(noteIcon).colors.primary, 20, noteIcon->devicePixelRatioF()));
  };
  paintNoteIcon();
  redrawOnThemeChange(noteIcon, paintNoteIcon);
  noteRow->addWidget(noteIcon, 0, Qt::AlignTop);
  auto* noteText = new QLabel(QStringLiteral("Estas preferencias aplican a toda la organización, no solo a este terminal."), note);
  noteText->setWordWrap(true);
  noteText->setStyleSheet(QStringLiteral("font-size: 12px;"));
  noteRow->addWidget(noteText, 1);
  page.column->addWidget(note);

  QFrame* card = makeAdminCard();
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(12);
  column->addWidget(new SectionLabel(QStringLiteral("PUNTO DE VENTA"), false, card));
  // The enum travels through the box as a qint64: stored that way here, cast back to OrgSells in
  // the handler below, and cast again in render() to find the entry.
  sells_ = choiceBox({{QStringLiteral("Productos"), qint64(OrgSells::products)},
                      {QStringLiteral("Servicios"), qint64(OrgSells::services)},
                      {QStringLiteral("Productos y servicios"), qint64(OrgSells::both)}},
                     card);
  column->addWidget(preferenceRow(QStringLiteral("¿Qué vende el negocio?"),
                                  QStringLiteral("Define qué encuentra el buscador del punto de venta."), sells_, card));
  connect(sells_, &QComboBox::activated, this,
          [this] { notifier_->setSells(static_cast<OrgSells>(sells_->currentData().toLongLong())); });
  auto* layoutTitle = new QLabel(QStringLiteral("Diseño del punto de venta"), card);
  layoutTitle->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 500;"));
  column->addWidget(layoutTitle);
  // The café layout is only a starting value; render() replaces it with the state's layout once
  // the preferences are loaded.
  layout_ = new PosLayoutPicker(PosLayout::cafe, card);
  connect(layout_, &PosLayoutPicker::changed, this, [this](PosLayout layout) { notifier_->setPosLayout(layout); });
  column->addWidget(layout_);

  column->addWidget(new SectionLabel(QStringLiteral("CAJA"), false, card));
  blind_ = new AdminSwitch(card);
  blind_->setAccessibleName(QStringLiteral("Conteo ciego al cerrar caja"));
  column->addWidget(preferenceRow(QStringLiteral("Conteo ciego al cerrar caja"),
                                  QStringLiteral("El cajero cuenta sin ver el efectivo esperado. Si lo ve antes de contar, la "
                                                 "diferencia siempre da cero y el arqueo deja de servir."),
                                  blind_, card));
  // Bound to clicked and not to toggled: setChecked() in render() emits toggled, which would send
  // the loaded value back to the notifier as if the user had chosen it.
  connect(blind_, &QAbstractButton::clicked, this, [this](bool on) { notifier_->setBlindCashCount(on); });
  openShift_ = new AdminSwitch(card);
  openShift_->setAccessibleName(QStringLiteral("Exigir caja abierta para cobrar"));
  column->addWidget(preferenceRow(QStringLiteral("Exigir caja abierta para cobrar"),
                                  QStringLiteral("Sin caja abierta el punto de venta no deja cobrar."), openShift_, card));
  connect(openShift_, &QAbstractButton::clicked, this, [this](bool on) { notifier_->setRequireOpenShift(on); });

  column->addWidget(new SectionLabel(QStringLiteral("COMPROMISOS"), false, card));
  // The values are days before the due date, handed unchanged to setCommitmentNotifyDaysBefore();
  // picking "1 semana antes" passes 7.
  notifyDays_ = choiceBox({{QStringLiteral("El mismo día"), 0},
                           {QStringLiteral("1 día antes"), 1},
                           {QStringLiteral("3 días antes"), 3},
                           {QStringLiteral("1 semana antes"), 7},
                           {QStringLiteral("15 días antes"), 15}},
                          card);
  column->addWidget(preferenceRow(QStringLiteral("Avisar con anticipación"),
                                  QStringLiteral("Se usa cuando el compromiso no declara la suya."), notifyDays_, card));
  connect(notifyDays_, &QComboBox::activated, this,
          [this] { notifier_->setCommitmentNotifyDaysBefore(notifyDays_->currentData().toLongLong()); });

  column->addWidget(new SectionLabel(QStringLiteral("FOLIOS SII"), false, card));
  leaseSize_ = choiceBox({{QStringLiteral("50"), 50}, {QStringLiteral("100"), 100}, {QStringLiteral("200"), 200},
                          {QStringLiteral("500"), 500}},
                         card);
  column->addWidget(preferenceRow(
      QStringLiteral("Folios por bloque"),
      QStringLiteral("Cuántos folios pide el terminal cada vez que arrienda. Más grande aguanta más tiempo sin conexión; más "
                     "chico desperdicia menos si el terminal deja de usarse."),
      leaseSize_, card));
  connect(leaseSize_, &QComboBox::activated, this,
          [this] { notifier_->setDefaultLeaseSize(leaseSize_->currentData().toLongLong()); });

  save_ = addAdminSaveBar(column, card);
  connect(save_, &QPushButton::clicked, this, &PreferencesPage::save);
  page.column->addWidget(card);
  page.column->addStretch(1);
  faces_.stack->addWidget(content_);
  frameAdminPage(this, router, SettingsTab::preferencias, faces_.stack);

  // From here each change in the notifier redraws the page; with this as context, Qt drops the
  // connection when the page is destroyed.
  connect(notifier_.get(), &NotifierBase::changed, this, &PreferencesPage::render);
  // A choice made and not saved is never left behind by Escape, ←, the menu or the
  // drawer without the question; a save that stored everything is the new start.
  watchPageForDiscard(this);
  // Shows the face for the state the notifier starts with, so the page is not blank until the
  // first load reports.
  render();
  // After the first frame; load() never fails (its failure is the state's load error).
  QTimer::singleShot(0, this, [this] { onNotifierAnswer(notifier_->load(), this, [](const auto&...) {}); });
}

PreferencesPage::~PreferencesPage() = default;

// The checks run in order of precedence: loading hides an earlier load error, and either one
// returns before the controls are touched. They are therefore filled only from a state that has
// loaded.
void PreferencesPage::render() {
  const PreferencesState& s = notifier_->state();
  if (s.loading) {
    faces_.stack->setCurrentWidget(faces_.loading);
    return;
  }
  if (s.loadError) {
    faces_.stack->setCurrentWidget(faces_.errorHolder);
    return;
  }
  faces_.stack->setCurrentWidget(content_);
  selectData(sells_, qint64(s.sells));
  layout_->setSelected(s.posLayout);
  blind_->setChecked(s.blindCashCount);
  openShift_->setChecked(s.requireOpenShift);
  selectData(notifyDays_, s.commitmentNotifyDaysBefore);  // a value outside the five shows no choice
  // A size outside the four shows 100; the stored value changes only when the user picks.
  selectData(leaseSize_, leaseSize_->findData(QVariant::fromValue(s.defaultLeaseSize)) >= 0 ? s.defaultLeaseSize : 100);
  save_->setBusy(s.saving);
}

void PreferencesPage::save() {
  // One save at a time: a click that arrives while the state is still saving is dropped, not
  // queued.
  if (notifier_->state().saving) return;
  // The answer can come after the page is destroyed, so the callback reaches it through a guarded
  // pointer.
  QPointer<PreferencesPage> self(this);
  onNotifierAnswer(
      notifier_->save(orgId_), this,
      [self](const PreferencesSaveOutcome& outcome) {
        // Runs before the visibility check, so a page hidden during the save still takes the
        // stored values as its new start. A save that did not store leaves the edits pending, and
        // the discard question still applies.
        if (self && outcome.saved) restartPageEdits(self);
        // Nobody to tell once the page is no longer shown.
        if (!self || !self->isVisible() || outcome.message.isEmpty()) return;
        // A message can come with either result; the outcome only decides whether it is shown as
        // neutral or as an error.
        SnackBar::show(self, outcome.message, outcome.saved ? SnackBarKind::neutral : SnackBarKind::error, std::nullopt,
                       self->clock_.get());
      });
}

}  // namespace morvia
