/*
 * Hosts the customer form in a bottom sheet and turns the form's outcome into the sheet's result.
 * The view and the form share one notifier: the form works on it, and the view listens for its
 * changes and emits created or shows the error. openCustomerCreateSheet connects those signals to
 * the sheet, whose closing completes the returned future.
 */
#include "features/customers/presentation/widgets/customer_create_sheet.h"

#include "core/theme/app_theme.h"
#include "core/widgets/overlays.h"
#include "core/widgets/snack_bar.h"
#include "features/customers/presentation/providers/customer_form_notifier.h"
#include "core/widgets/app_icons.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

// A new notifier is made for each view, so one opening of the sheet does not inherit the state of
// another.
CustomerCreateSheetView::CustomerCreateSheetView(const CustomerFormDeps& deps, const QString& rut, QWidget* parent)
    : QWidget(parent), notifier_(deps.newNotifier()), clock_(deps.clock) {
  setObjectName(QStringLiteral("CustomerCreateSheet"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(20, 4, 12, 8);
  auto* title = new QLabel(QStringLiteral("Nuevo cliente"), this);
  title->setProperty("role", QStringLiteral("headerTitle"));
  header->addWidget(title, 1);
  close_ = new QToolButton(this);
  close_->setAutoRaise(true);
  close_->setCursor(Qt::PointingHandCursor);
  setThemedIcon(close_, AppIcon::close, [](const AppTheme& theme) { return theme.colors.onSurface; }, 22);
  close_->setIconSize(QSize(22, 22));
  close_->setToolTip(QStringLiteral("Cancelar"));
  close_->setAccessibleName(QStringLiteral("Cancelar"));
  connect(close_, &QToolButton::clicked, this, &CustomerCreateSheetView::cancelled);
  header->addWidget(close_);
  column->addLayout(header);
  auto* divider = new QFrame(this);
  divider->setProperty("divider", true);
  divider->setFixedHeight(1);
  column->addWidget(divider);
  // No existing customer is passed, which makes this a creation, and the form gets the same
  // notifier that render listens to; with a different one the sheet would not learn of the save.
  form_ = new CustomerFormPage(deps, notifier_, std::nullopt, /*standalone=*/false, rut, this);
  column->addWidget(form_, 1);
  connect(notifier_.get(), &NotifierBase::changed, this, &CustomerCreateSheetView::render);
}

void CustomerCreateSheetView::render() {
  const CustomerFormState& s = notifier_->state();
  // Both conditions are needed, because the customer is optional and is dereferenced in the
  // signal. Other kinds of state need nothing from the sheet.
  if (s.kind == CustomerFormState::Kind::success && s.customer) {
    Q_EMIT created(*s.customer);
  } else if (s.kind == CustomerFormState::Kind::failure) {
    SnackBar::show(this, s.message, SnackBarKind::error, std::nullopt, clock_.get());
    // The message is handed to the snack bar before the reset, since s can refer to the very state
    // that the reset replaces.
    notifier_->reset();
  }
}

Future<std::optional<CustomerEntity>> openCustomerCreateSheet(QWidget* context, const QString& rut,
                                                               const CustomerFormDeps& deps) {
  auto* view = new CustomerCreateSheetView(deps, rut);
  auto* sheet = new BottomSheet(context, view, SheetExtent{0.85, 0.5, 0.95});
  // The entity travels inside a QVariant, so the type stored here has to match the one
  // presentForResult is asked for below.
  QObject::connect(view, &CustomerCreateSheetView::created, sheet,
                   [sheet](const CustomerEntity& customer) { sheet->finishWith(QVariant::fromValue(customer)); });
  QObject::connect(view, &CustomerCreateSheetView::cancelled, sheet, &ModalOverlay::dismiss);
  return presentForResult<CustomerEntity>(sheet);
}

void bindCustomerCreateSheet(Scope& scope) {
  // The form's dependencies are collected when the factory runs, and the resulting object reuses
  // them for each sheet it opens.
  scope.overrideFactory(customerCreateSheetProvider,
                        Provider<CustomerCreateSheet>::Factory([](Scope& s) -> std::shared_ptr<CustomerCreateSheet> {
                          return std::make_shared<CustomerCreateSheetImpl>(CustomerFormDeps::from(s));
                        }));
}

}  // namespace morvia
