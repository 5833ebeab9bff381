/*
 * Paints a warning strip whose visibility and wording follow the pending count held by the
 * notifier. The constructor takes that notifier from the scope, builds the row and subscribes
 * render() to its changes. The count is not copied into the widget: count() and render() both read
 * it from the notifier's state.
 */
#include "features/home/presentation/widgets/pending_documents_notice.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/number_text.h"
#include "features/home/presentation/providers/pending_documents_provider.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace morvia {

PendingDocumentsNotice::PendingDocumentsNotice(Scope& scope, std::function<void()> openSellingScreen, QWidget* parent)
    : QWidget(parent), pending_(scope.read(pendingDocumentsProvider)) {
  setObjectName(QStringLiteral("HomePendingDocuments"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(24, 10, 16, 10);
  row->setSpacing(12);
  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("HomePendingDocumentsText"));
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);
  applyTextStyle(text_, AppTextStyles::bodyMedium());
  // The warning's own foreground is too light for text on its background.
  setThemedTextColor(text_, [](const AppTheme& theme) { return theme.colors.onSurface; });
  row->addWidget(text_, 1);
  // An empty function tests false, so no button is made and openButton() stays null; callers must
  // check it.
  if (openSellingScreen) {
    open_ = new QPushButton(QStringLiteral("Ir al Punto de Venta"), this);
    open_->setObjectName(QStringLiteral("HomePendingDocumentsOpen"));
    open_->setProperty("variant", QStringLiteral("text"));
    open_->setAutoDefault(false);
    open_->setCursor(Qt::PointingHandCursor);
    connect(open_, &QPushButton::clicked, this, std::move(openSellingScreen));
    row->addWidget(open_);
  }
  connect(pending_.get(), &NotifierBase::changed, this, &PendingDocumentsNotice::render);
  // The signal reports later changes only, so the first text and visibility come from this call.
  render();
}

int PendingDocumentsNotice::count() const { return pending_->state(); }

void PendingDocumentsNotice::render() {
  const int count = pending_->state();
  setVisible(count > 0);
  // The old text stays in the label while the strip is hidden; the next positive count overwrites
  // it.
  if (count <= 0) return;
  // Noun and ending must agree in number: 1 takes "documento" with "reinténtalo", 3 takes
  // "documentos" with "reinténtalos".
  text_->setText(countText(count, QStringLiteral("documento pendiente de emisión"),
                           QStringLiteral("documentos pendientes de emisión")) +
                 (count == 1 ? QStringLiteral(": reinténtalo o retíralo en el Punto de Venta.")
                             : QStringLiteral(": reinténtalos o retíralos en el Punto de Venta.")));
}

void PendingDocumentsNotice::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The colour is looked up at each paint, so no stored copy can go out of step with the theme's
  // brightness.
  p.fillRect(rect(), AppColors::warning(AppTheme::of(this).brightness).background);
}

}  // namespace morvia
