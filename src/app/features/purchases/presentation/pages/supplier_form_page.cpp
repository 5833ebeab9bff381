/*
 * Builds one form for both creating and editing a supplier: whether supplier_ holds a value picks
 * the title, the button text, the id sent and the extra controls. Control runs in a loop with the
 * notifier: submit() and confirmDelete() only hand it a request, and the answer comes back through
 * its changed signal to render(). render() then locks the fields, reports a failure or asks to be
 * closed. Closing is only a request, emitted as closeRequested for the holder to act on.
 */
#include "features/purchases/presentation/pages/supplier_form_page.h"

#include "core/widgets/icon_button.h"
#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "core/utils/rut.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/form_row.h"
#include "core/widgets/initial_focus.h"
#include "core/widgets/small_views.h"
#include "core/widgets/snack_bar.h"
#include "features/purchases/presentation/providers/supplier_notifiers.h"
#include "features/purchases/presentation/widgets/purchase_form_widgets.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

// delete_ and active_ are made only when there is a supplier to edit and stay null otherwise, so
// later code tests them before use.
SupplierFormPage::SupplierFormPage(std::shared_ptr<SupplierFormNotifier> notifier,
                                   std::optional<SupplierEntity> supplier, QWidget* parent)
    : QWidget(parent), notifier_(std::move(notifier)), supplier_(std::move(supplier)) {
  setObjectName(QStringLiteral("SupplierFormPage"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 20);
  outer->setSpacing(0);
  QList<QWidget*> actions;
  if (supplier_) {
    // Named beside its trash icon: an icon alone in the bar reads as leaving.
    delete_ = makeDeleteButton(QStringLiteral("Eliminar"), this);
    connect(delete_, &QPushButton::clicked, this, &SupplierFormPage::confirmDelete);
    actions << delete_;
  }
  const DialogTitleBar bar =
      makeDialogTitleBar(supplier_ ? QStringLiteral("Editar proveedor") : QStringLiteral("Nuevo proveedor"), this, actions);
  title_ = bar.title;
  connect(bar.close, &QToolButton::clicked, this, &SupplierFormPage::closeRequested);
  outer->addWidget(bar.bar);

  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  name_ = new FormTextField(QStringLiteral("Nombre *"), {}, 1, box);
  // Only the name, RUT and e-mail get a check, and submit() validates the same three; a check
  // added to another field has to be added there too.
  name_->setCheck(&supplierNameError);
  taxId_ = new FormTextField(QStringLiteral("RUT"), QStringLiteral("Ej: ") + QLatin1String(kCompanyRutExample), 1, box);
  taxId_->setCheck(&supplierTaxIdError);
  contact_ = new FormTextField(QStringLiteral("Persona de contacto"), {}, 1, box);
  email_ = new FormTextField(QStringLiteral("Email"), {}, 1, box);
  email_->setCheck(&supplierEmailError);
  email_->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  phone_ = new FormTextField(QStringLiteral("Teléfono"), {}, 1, box);
  phone_->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  address_ = new FormTextField(QStringLiteral("Dirección"), {}, 2, box);
  column->addWidget(name_);
  column->addWidget(taxId_);
  column->addWidget(contact_);
  auto* pair = new QHBoxLayout;
  pair->setSpacing(12);
  pair->addWidget(email_, 1);
  pair->addWidget(phone_, 1);
  column->addLayout(pair);
  column->addWidget(address_);
  if (supplier_) {
    active_ = new QCheckBox(QStringLiteral("Proveedor activo"), box);
    active_->setCursor(Qt::PointingHandCursor);
    column->addWidget(active_);
    auto* sub = new QLabel(QStringLiteral("Los proveedores inactivos no aparecen en el listado"), box);
    sub->setProperty("muted", true);
    sub->setWordWrap(true);
    sub->setContentsMargins(26, 0, 0, 0);
    column->addWidget(sub);
  }
  submit_ = new BusyButton(supplier_ ? QStringLiteral("Guardar cambios") : QStringLiteral("Crear proveedor"),
                           QStringLiteral("filled"), std::nullopt, box);
  submit_->setMinimumHeight(48);
  connect(submit_, &QPushButton::clicked, this, &SupplierFormPage::submit);
  column->addWidget(submit_);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  auto* canvas = new QWidget;
  canvas->setAutoFillBackground(false);
  auto* canvasColumn = new QVBoxLayout(canvas);
  canvasColumn->setContentsMargins(20, 12, 20, 24);
  canvasColumn->addWidget(new DesktopConstrained(box, 560, canvas));
  canvasColumn->addStretch(1);
  scroll->setWidget(canvas);
  outer->addWidget(scroll, 1);

  // A new supplier starts from a default SupplierEntity, so both modes fill the fields by the same
  // path; optional values that are absent become empty text.
  const SupplierEntity start = supplier_.value_or(SupplierEntity{});
  name_->setText(start.name);
  taxId_->setText(start.taxId.value_or(QString()));
  contact_->setText(start.contact.value_or(QString()));
  email_->setText(start.email.value_or(QString()));
  phone_->setText(start.phone.value_or(QString()));
  address_->setText(start.address.value_or(QString()));
  if (active_) active_->setChecked(start.active);

  // The direct render() call brings the widgets in line with the state the notifier already holds,
  // since connecting replays no earlier change.
  connect(notifier_.get(), &NotifierBase::changed, this, &SupplierFormPage::render);
  render();
}

void SupplierFormPage::submit() {
  // The three results are stored before they are combined: joining the calls with && would stop at
  // the first failure and leave the later fields unchecked.
  const bool nameOk = name_->validate();
  const bool taxIdOk = taxId_->validate();
  const bool emailOk = email_->validate();
  if (!nameOk || !taxIdOk || !emailOk) return;
  // The fields are disabled while saving, which takes the keyboard from them.
  typingIn_ = QApplication::focusWidget();
  // Without a supplier the id is left out. A new form has no checkbox either, so a new supplier is
  // sent as active.
  notifier_->save(supplier_ ? std::optional<QString>(supplier_->id) : std::nullopt,
                  supplierFieldsOf(name_->text(), taxId_->text(), contact_->text(), email_->text(), phone_->text(),
                                   address_->text()),
                  active_ ? active_->isChecked() : true);
}

// Asks first and deletes only on yes; any other answer leaves the form as it was. The outcome
// arrives in render(), as deleted or failure.
void SupplierFormPage::confirmDelete() {
  if (!supplier_) return;
  // The answer may come after this method has returned, so the lambda keeps its own copy of the
  // id.
  const QString id = supplier_->id;
  DestructiveConfirm ask;
  ask.title = QStringLiteral("Eliminar proveedor");
  ask.text = QStringLiteral("¿Seguro que deseas eliminar \"") + supplier_->name +
             QStringLiteral("\"?\nEl proveedor quedará inactivo.");
  ask.confirmText = QStringLiteral("Eliminar");
  ask.dialogName = QStringLiteral("SupplierDeleteConfirm");
  ask.confirmName = QStringLiteral("SupplierDeleteConfirmButton");
  onAnswer(
      confirmDestructive(this, ask), this,
      [this, id](bool yes) {
        if (yes) notifier_->remove(id);
      });
}

// Sets the controls from the current state rather than toggling them, so it can run at any time.
// Only success, deleted and failure do something further.
void SupplierFormPage::render() {
  const SupplierFormState& s = notifier_->state();
  const bool loading = s.kind == SupplierFormState::Kind::loading;
  for (FormTextField* w : {name_, taxId_, contact_, email_, phone_, address_}) w->setEnabled(!loading);
  if (active_) active_->setEnabled(!loading);
  if (delete_) delete_->setEnabled(!loading);
  submit_->setEnabled(!loading);
  submit_->setBusy(loading);
  // The label is emptied while busy and put back afterwards, so these texts have to match the ones
  // given in the constructor.
  submit_->setText(loading ? QString()
                           : (supplier_ ? QStringLiteral("Guardar cambios") : QStringLiteral("Crear proveedor")));
  switch (s.kind) {
    case SupplierFormState::Kind::success:
    // The holder may tear the page down on this signal, so nothing follows it.
    case SupplierFormState::Kind::deleted: Q_EMIT closeRequested(); return;
    case SupplierFormState::Kind::failure: {
      // A copy: the reset below replaces the state `s` refers to.
      const QString message = s.message;
      SnackBar::show(this, message, SnackBarKind::error);
      // Back to idle, so that a later render() does not show the same error again. The fields were
      // already enabled at the top of this call, so the one chosen below can take the focus. A
      // message with "rut" in any case, such as "RUT duplicado", leads to the RUT field; typingIn_
      // turns null by itself if its widget is destroyed.
      notifier_->reset();
      // The keyboard goes back to the field the server refused (the RUT), else to the
      // field it was in.
      focusFieldInError(message.contains(QStringLiteral("RUT"), Qt::CaseInsensitive) ? taxId_->lineEdit()
                                                                                     : typingIn_.data());
      return;
    }
    case SupplierFormState::Kind::idle:
    case SupplierFormState::Kind::loading: return;
  }
}

}  // namespace morvia
