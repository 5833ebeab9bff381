/*
 * Turns a supplier id into an edit form by watching a shared list. Each change of the list leads
 * to render(), which rebuilds body_ as a waiting ring, a message or the form, and stops reacting
 * once the form exists. The form's close request and those of the other views all end up in the
 * page's closeRequested.
 */
#include "features/purchases/presentation/pages/supplier_route_page.h"

#include "core/session/session_provider.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/layout_clear.h"
#include "features/purchases/presentation/pages/supplier_form_page.h"
#include "features/purchases/presentation/providers/purchase_providers.h"
#include "features/purchases/presentation/widgets/purchase_form_widgets.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

// The scope is kept by reference and read again when the supplier is found, so it has to outlive
// the page.
SupplierRoutePage::SupplierRoutePage(Scope& scope, QString supplierId, QWidget* parent)
    : QWidget(parent), scope_(scope), supplierId_(std::move(supplierId)) {
  setObjectName(QStringLiteral("SupplierRoutePage"));
  const auto session = scope.read(sessionProvider)->session();
  suppliers_ = scope.read(suppliersForPickerProvider, session ? session->orgId : QString());
  body_ = new QVBoxLayout(this);
  body_->setContentsMargins(0, 0, 0, 0);
  body_->setSpacing(0);
  connect(suppliers_.get(), &NotifierBase::changed, this, &SupplierRoutePage::render);
  // A list that was already loaded elsewhere is kept as it is and sends no change, so render() is
  // called once by hand to show it.
  suppliers_->ensureLoaded();
  render();
}

void SupplierRoutePage::render() {
  if (form_) return;  // found once: the form is the user's from then on
  const auto& s = suppliers_->state();
  if (s.hasError()) {
    showMessage(QStringLiteral("No se pudo cargar el proveedor. ") + s.error().message(), QStringLiteral("Reintentar"),
                true);
    return;
  }
  // A list being fetched again may still hold its old entries. Waiting for the fresh ones keeps a
  // supplier created a moment ago from being reported as not found.
  if (!s.hasValue() || s.isLoading()) {
    clearLayout(body_);
    message_ = nullptr;
    button_ = nullptr;
    const DialogTitleBar bar = makeDialogTitleBar(QStringLiteral("Proveedor"), this);
    connect(bar.close, &QToolButton::clicked, this, &SupplierRoutePage::closeRequested);
    body_->addWidget(bar.bar);
    body_->addWidget(new BusyIndicator(40, 4, this), 1, Qt::AlignCenter);
    return;
  }
  for (const SupplierEntity& candidate : s.value()) {
    if (candidate.id != supplierId_) continue;
    clearLayout(body_);
    message_ = nullptr;
    button_ = nullptr;
    // The form gets its own copy of the supplier, so later changes to the list do not reach it.
    // The provider yields a factory, and the second call asks it for the notifier.
    form_ = new SupplierFormPage((*scope_.read(supplierFormNotifierProvider))(), candidate, this);
    // The supplier as found is the starting point: what is typed over it is never left
    // by Escape or × without asking.
    watchPageForDiscard(form_);
    connect(form_, &SupplierFormPage::closeRequested, this, &SupplierRoutePage::closeRequested);
    body_->addWidget(form_, 1);
    return;
  }
  showMessage(QStringLiteral("Proveedor no encontrado."), QStringLiteral("Volver"), false);
}

void SupplierRoutePage::showMessage(const QString& text, const QString& button, bool retry) {
  clearLayout(body_);
  const DialogTitleBar bar = makeDialogTitleBar(QStringLiteral("Proveedor"), this);
  connect(bar.close, &QToolButton::clicked, this, &SupplierRoutePage::closeRequested);
  body_->addWidget(bar.bar);
  auto* box = new QWidget(this);
  auto* column = new QVBoxLayout(box);
  column->addStretch(1);
  auto* icon = new QLabel(box);
  icon->setAlignment(Qt::AlignCenter);
  followThemeWithIcon(
      icon, retry ? PurchaseIcon::cloudOff : PurchaseIcon::truck,
      [retry](const AppTheme& t) { return retry ? t.colors.error : t.colors.onSurfaceVariant; }, 48);
  column->addWidget(icon);
  message_ = new QLabel(text, box);
  message_->setWordWrap(true);
  message_->setAlignment(Qt::AlignCenter);
  column->addWidget(message_);
  button_ = new QPushButton(button, box);
  button_->setProperty("variant", QStringLiteral("outlined"));
  button_->setCursor(Qt::PointingHandCursor);
  if (retry) {
    // reload() replaces the error with a loading state, which brings render() back to the ring.
    connect(button_, &QPushButton::clicked, this, [this] { suppliers_->reload(); });
  } else {
    connect(button_, &QPushButton::clicked, this, &SupplierRoutePage::closeRequested);
  }
  column->addWidget(button_, 0, Qt::AlignHCenter);
  // Stretches of 1 above and 2 below put about a third of the spare height on top: with 300 pixels
  // left over, 100 go above and 200 below.
  column->addStretch(2);
  body_->addWidget(box, 1);
}

}  // namespace morvia
