/*
 * Shows the catalogue of payment kinds as a checklist and saves the ticked ones. The notifier owns
 * the selection: a click asks it to toggle a code, and its change signal runs render(), which
 * writes the state back into the boxes. render() also switches between the loading, error and
 * content views and keeps in stored_ the sorted codes the server holds. hasUnsavedTicks() compares
 * the selection with stored_, which decides whether a refresh or leaving the page has to ask
 * first.
 */
#include "features/administration/presentation/pages/payment_kinds_settings_page.h"

#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/server_text.h"
#include "core/widgets/small_views.h"
#include "core/widgets/snack_bar.h"
#include "features/administration/presentation/providers/org_payment_kinds_notifier.h"
#include "features/administration/presentation/widgets/admin_form_parts.h"
#include "features/payments/presentation/widgets/payment_kind_icons.h"
#include "features/settings/presentation/widgets/settings_module_scaffold.h"
#include "features/settings/presentation/widgets/settings_save_button.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// One dense row: the checkbox, the label and the kind's icon; a click anywhere toggles.
class PaymentKindRow : public QWidget {
 public:
  PaymentKindRow(const PaymentKindEntity& kind, std::function<void()> toggle, QWidget* parent)
      : QWidget(parent), toggle_(std::move(toggle)) {
    setObjectName(QStringLiteral("PaymentKindRow"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(12);
    box_ = new QCheckBox(this);
    // The object name is the key between box and kind: checkBox() finds the box by it, and
    // render() looks it up in the selected codes.
    box_->setObjectName(kind.code);
    box_->setAccessibleName(kind.label);
    row->addWidget(box_);
    row->addWidget(serverLine(kind.label, this), 1);
    auto* icon = new QLabel(this);
    icon->setPixmap(paymentKindIconPixmap(kind.code, AppTheme::of(this).colors.onSurfaceVariant, 20, devicePixelRatioF()));
    row->addWidget(icon);
    // The checkbox shows the state; the notifier decides it.
    connect(box_, &QCheckBox::clicked, this, [this] { toggle_(); });
  }
  QCheckBox* box() const { return box_; }

 protected:
  // Handles clicks on the rest of the row. A click on the checkbox is taken by the box and arrives
  // through its clicked signal, so one click toggles once.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) toggle_();
  }

 private:
  std::function<void()> toggle_;
  QCheckBox* box_ = nullptr;
};

}  // namespace

PaymentKindsSettingsPage::PaymentKindsSettingsPage(Scope& scope, AppRouter& router, QWidget* parent)
    : QWidget(parent), notifier_(makeOrgPaymentKindsNotifier(scope)), clock_(scope.read(clockProvider)) {
  setObjectName(QStringLiteral("PaymentKindsSettingsPage"));
  faces_ = makeAdminPageStack();

  AdminScrollPage page = makeAdminScrollPage();
  content_ = page.scroll;
  QFrame* card = makeAdminCard();
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(12);
  column->addWidget(new SectionLabel(QStringLiteral("MEDIOS DE PAGO ACTIVOS"), false, card));
  checklist_ = new PagedRowList(card);
  checklist_->growWithRows();
  checklist_->column()->setContentsMargins(0, 0, 0, 0);
  checklist_->column()->setSpacing(0);
  auto* row = new SettingRow(QStringLiteral("Medios de pago"), checklist_, card);
  row->layout()->setAlignment(row->label(), Qt::AlignTop);
  column->addWidget(row);
  save_ = addAdminSaveBar(column, card);
  connect(save_, &QPushButton::clicked, this, &PaymentKindsSettingsPage::save);
  page.column->addWidget(card);
  page.column->addStretch(1);
  faces_.stack->addWidget(content_);
  // F5, Ctrl+R and ⟳ read the catalogue and the active kinds again (not while saving).
  // Unsaved ticks are never dropped without asking: not by a refresh, not by leaving.
  frameAdminPage(this, router, SettingsTab::mediosDePago, faces_.stack, {refreshAction(this, [this] {
                   const OrgPaymentKindsLoaded* loaded = notifier_->loaded();
                   if (loaded && loaded->isSaving) return;
                   // With nothing to lose the refresh runs at once; otherwise it waits for the
                   // answer below, and a no leaves the ticks as they are.
                   if (!hasUnsavedTicks()) {
                     reload();
                     return;
                   }
                   onAnswer(confirmDiscardChanges(this), this, [this](bool yes) {
                     if (yes) reload();
                   });
                 })});
  // The page supplies its own test because the selection lives in the notifier. Ticks that end up
  // as they began count as no change.
  watchPageForDiscard(this, {.changed = [this] { return hasUnsavedTicks(); }});

  connect(notifier_.get(), &NotifierBase::changed, this, &PaymentKindsSettingsPage::render);
  // Puts the notifier's initial state on screen before the first load starts.
  render();
  // After the first frame; load() never fails (its failure is the state).
  QTimer::singleShot(0, this, [this] { onNotifierAnswer(notifier_->load(), this, [](const auto&...) {}); });
}

PaymentKindsSettingsPage::~PaymentKindsSettingsPage() = default;

namespace {
// Sorting makes the comparison independent of the order of ticking: "b, a" equals "a, b". The list
// is taken by value, so the notifier's own order stays untouched.
QStringList sortedCodes(QStringList codes) {
  codes.sort();
  return codes;
}
}  // namespace

bool PaymentKindsSettingsPage::hasUnsavedTicks() const {
  const OrgPaymentKindsLoaded* loaded = notifier_->loaded();
  // Before the first loaded render there is no starting point in stored_, so nothing counts as
  // unsaved and no question is asked.
  return loaded && stored_ && sortedCodes(loaded->selectedCodes) != *stored_;
}

void PaymentKindsSettingsPage::reload() {
  // What the server holds now becomes the starting point once it arrives.
  shownLoaded_ = false;
  onNotifierAnswer(notifier_->load(), this, [](const auto&...) {});
}

// Null when no row with this code has been built.
QCheckBox* PaymentKindsSettingsPage::checkBox(const QString& code) const {
  return checklist_->findChild<QCheckBox*>(code);
}

// Call it only in the loaded state, as render() does: the loaded values are used without a null
// check.
void PaymentKindsSettingsPage::rebuildChecklist() {
  const OrgPaymentKindsLoaded* loaded = notifier_->loaded();
  QStringList codes;
  for (const PaymentKindEntity& kind : loaded->catalogue) codes << kind.code;
  // The same codes in the same order keep the existing rows, so a tick does not rebuild the list.
  // built_ is needed for an empty catalogue, whose codes equal the initial empty builtCodes_
  // although the notice has not been made yet.
  if (built_ && codes == builtCodes_) return;
  built_ = true;
  builtCodes_ = codes;
  empty_ = nullptr;
  if (loaded->catalogue.isEmpty()) {
    // An empty catalogue becomes a single row that holds the notice.
    checklist_->setRows(1, [this](int) {
      empty_ = new QLabel(QStringLiteral("No hay medios de pago en el catálogo"), checklist_->rowsWidget());
      empty_->setProperty("muted", true);
      return empty_;
    });
    checklist_->finishBuilding();
    return;
  }
  // The builder holds its own copy of the catalogue, so a row made later does not depend on what
  // the notifier holds by then.
  checklist_->setRows(int(loaded->catalogue.size()), [this, kinds = loaded->catalogue](int index) {
    const QString code = kinds[index].code;
    // The row remembers its code and not its index, so the toggle names the kind itself.
    auto* row = new PaymentKindRow(kinds[index], [this, code] { notifier_->toggle(code); }, checklist_->rowsWidget());
    // A row built after the last render takes the state from the notifier.
    if (const OrgPaymentKindsLoaded* now = notifier_->loaded()) row->box()->setChecked(now->selectedCodes.contains(code));
    return row;
  });
  checklist_->finishBuilding();
}

void PaymentKindsSettingsPage::render() {
  const OrgPaymentKindsState& state = notifier_->state();
  if (std::holds_alternative<OrgPaymentKindsLoading>(state)) {
    // Forgetting the loaded view makes the next loaded state a new starting point for stored_.
    shownLoaded_ = false;
    faces_.stack->setCurrentWidget(faces_.loading);
    return;
  }
  if (const auto* failure = std::get_if<OrgPaymentKindsFailure>(&state)) {
    // Deletion is put off because this render may be running inside the old view's own retry
    // callback.
    if (error_) error_->deleteLater();
    // load() never fails: a failure comes back as this state.
    error_ = new SettingsErrorView(
        failure->message, [this] { onNotifierAnswer(notifier_->load(), this, [](const auto&...) {}); },
        faces_.errorHolder);
    faces_.errorHolder->layout()->addWidget(error_);
    faces_.stack->setCurrentWidget(faces_.errorHolder);
    return;
  }
  const OrgPaymentKindsLoaded* loaded = notifier_->loaded();
  // Read from the server (a load, a refresh), or saved: the ticks shown are what it holds.
  if (!shownLoaded_ || (loaded->saved && !shownSaved_)) stored_ = sortedCodes(loaded->selectedCodes);
  // Both flags are updated after the test above, which needs their values from the previous
  // render. When a save completes, saved is true and shownSaved_ false, so stored_ takes the new
  // codes; on the next tick both are true, stored_ stays, and the tick counts as unsaved.
  shownLoaded_ = true;
  shownSaved_ = loaded->saved;  // a tick after a save keeps the flag: only its arrival counts
  faces_.stack->setCurrentWidget(content_);
  rebuildChecklist();
  // Clicking a box flips it on its own, so each render sets it back to what the notifier decided.
  // setChecked() does not emit clicked, so this cannot start another toggle.
  for (QCheckBox* box : checklist_->findChildren<QCheckBox*>()) box->setChecked(loaded->selectedCodes.contains(box->objectName()));
  save_->setBusy(loaded->isSaving);
}

void PaymentKindsSettingsPage::save() {
  const OrgPaymentKindsLoaded* loaded = notifier_->loaded();
  if (!loaded || loaded->isSaving) return;
  // The confirmation and the save both answer later, when the page may be gone; the guarded
  // pointer then reads as null and the callbacks return.
  QPointer<PaymentKindsSettingsPage> self(this);
  // Each message belongs to the save that produced it, so later toggles do not bring it back.
  auto run = [self] {
    if (!self) return;
    onNotifierAnswer(
        self->notifier_->save(), self.data(),
        [self](bool ok) {
          if (!self) return;
          // The state is read again because the save may have replaced the values seen when it
          // started.
          const OrgPaymentKindsLoaded* now = self->notifier_->loaded();
          if (ok)
            SnackBar::show(self, QStringLiteral("Medios de pago actualizados"), std::nullopt, self->clock_.get());
          else if (now && now->saveError)
            SnackBar::show(self, *now->saveError, SnackBarKind::error, std::nullopt, self->clock_.get());
        });
  };
  // A selection with at least one kind needs no confirmation.
  if (!loaded->selectedCodes.isEmpty()) {
    run();
    return;
  }
  // With nothing ticked the server stores no kind while the counter keeps its old list.
  DestructiveConfirm ask{QStringLiteral("Guardar sin medios de pago"),
                         QStringLiteral("No quedará ningún medio de pago activo. El punto de venta seguirá ofreciendo los "
                                        "que ya tiene hasta que se active alguno. ¿Guardar de todas formas?"),
                         QStringLiteral("Guardar"), 420, QStringLiteral("EmptyPaymentKindsDialog"),
                         QStringLiteral("EmptyPaymentKindsConfirm")};
  onAnswer(
      confirmDestructive(this, ask), this,
      [run](bool yes) {
        // A no sends nothing and leaves the empty selection on screen, still unsaved if it differs
        // from stored_.
        if (yes) run();
      });
}

}  // namespace morvia
