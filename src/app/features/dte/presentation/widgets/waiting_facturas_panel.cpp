#include "features/dte/presentation/widgets/waiting_facturas_panel.h"

#include "core/utils/number_text.h"

#include "core/diagnostics/app_logger.h"
#include "core/providers/clock.h"
#include "core/providers/core_providers.h"
#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "core/utils/money.h"
#include "core/utils/number_text.h"
#include "core/widgets/initial_focus.h"
#include "core/widgets/snack_bar.h"
#include "features/dte/domain/factura_preview_figures.h"
#include "features/dte/presentation/providers/waiting_facturas_notifier.h"
#include "features/dte/presentation/widgets/sii_widgets_support.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace morvia {

namespace {

constexpr int kWaitingRowsShown = 2;
constexpr int kWaitingAgeRefreshMs = 60 * 1000;

QPushButton* waitingButton(const QString& text, const char* variant, WaitingFacturasPlace place, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setProperty("variant", variant);
  b->setProperty("label", text);
  b->setAutoDefault(false);
  b->setCursor(Qt::PointingHandCursor);
  if (place == WaitingFacturasPlace::sellingScreen) b->setFocusPolicy(Qt::NoFocus);
  return b;
}

}  // namespace

QString waitingAgeText(const std::optional<QDateTime>& since, const QDateTime& now) {
  if (!since || !since->isValid()) return {};
  const qint64 minutes = std::max<qint64>(0, since->secsTo(now) / 60);
  if (minutes < 1) return QStringLiteral("recién");
  if (minutes < 60) return QStringLiteral("hace %1 min").arg(minutes);
  if (minutes < 24 * 60) return QStringLiteral("hace %1 h").arg(minutes / 60);
  const qint64 days = minutes / (24 * 60);
  return days == 1 ? QStringLiteral("hace 1 día") : QStringLiteral("hace %1 días").arg(days);
}

QString facturaWithdrawalText(int tipoDte, const FacturaWithdrawal& withdrawal) {
  const QString label = tipoDte == 61 ? QStringLiteral("La nota de crédito") : QStringLiteral("La factura");
  if (withdrawal.withdrawn) return label + QStringLiteral(" no se emitió.");
  return label + QStringLiteral(" ya se había emitido (folio ") + QString::number(withdrawal.folio.value_or(0)) +
         QStringLiteral(").");
}

WaitingFacturasPanel::WaitingFacturasPanel(Scope& scope, WaitingFacturasPlace place, QWidget* parent)
    : QFrame(parent),
      waiting_(scope.read(waitingFacturasProvider)),
      emission_(scope.read(facturaEmissionServiceProvider)),
      clock_(scope.read(clockProvider)),
      place_(place) {
  setObjectName(QStringLiteral("WaitingFacturasPanel"));
  setProperty("card", true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(8);
  title_ = makeSiiLabel(QString(), AppTextStyles::productName(), this);
  title_->setObjectName(QStringLiteral("WaitingFacturasTitle"));
  title_->setWordWrap(true);
  column->addWidget(title_);
  auto* rowsBox = new QWidget;
  list_ = new QVBoxLayout(rowsBox);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(8);
  if (place_ == WaitingFacturasPlace::sellingScreen) {
    scroll_ = makeSiiModalScroll(QStringLiteral("WaitingFacturasScroll"), this);
    holdInSiiModalScroll(scroll_, rowsBox);
    column->addWidget(scroll_);
  } else {
    rowsBox->setParent(this);
    column->addWidget(rowsBox);
  }
  connect(waiting_.get(), &NotifierBase::changed, this, [this] { render(); });
  // The ages move on while the list stays open.
  ages_ = new QTimer(this);
  ages_->setInterval(kWaitingAgeRefreshMs);
  connect(ages_, &QTimer::timeout, this, [this] { render(); });
  ages_->start();
  render();
}

QList<QWidget*> WaitingFacturasPanel::rows() const {
  QList<QWidget*> out;
  for (int i = 0; i < list_->count(); ++i)
    if (QWidget* w = list_->itemAt(i)->widget()) out << w;
  return out;
}

QPushButton* WaitingFacturasPanel::rowButton(const QString& rowId, const QString& text) const {
  for (QWidget* row : rows()) {
    if (row->property("rowId").toString() != rowId) continue;
    for (QPushButton* b : row->findChildren<QPushButton*>())
      if (b->property("label").toString() == text) return b;
  }
  return nullptr;
}

void WaitingFacturasPanel::render() {
  const QList<WaitingFactura>& waiting = waiting_->state();
  const bool hadFocus = isAncestorOf(QApplication::focusWidget());
  clearSiiLayout(list_);
  setVisible(!waiting.isEmpty());
  if (waiting.isEmpty()) return;
  title_->setText(countText(waiting.size(), QStringLiteral("documento pendiente de emisión"),
                            QStringLiteral("documentos pendientes de emisión")));
  const QDateTime now = clock_->now();
  int rowHeight = 0;
  for (const WaitingFactura& w : waiting) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("WaitingFacturaRow"));
    row->setProperty("rowId", w.id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* who = makeSiiLabel(facturaPreviewDocLabel(w.draft.tipoDte) + QStringLiteral(" · ") + w.draft.razonSocial,
                             AppTextStyles::bodyMedium(), row);
    who->setWordWrap(true);
    texts->addWidget(who);
    QStringList facts{w.draft.rut, formatCLPFromPesos(facturaPreviewTotals(w.draft).total)};
    if (const QString age = waitingAgeText(w.since, now); !age.isEmpty()) facts << age;
    texts->addWidget(makeSiiLabel(facts.join(QStringLiteral(" · ")), AppTextStyles::productSub().tabular(), row, true));
    if (!w.lastError.isEmpty()) {
      auto* why = makeSiiLabel(w.lastError, AppTextStyles::productSub(), row, true);
      why->setWordWrap(true);
      texts->addWidget(why);
    }
    line->addLayout(texts, 1);
    const bool busy = busy_.contains(w.id);
    auto* again = waitingButton(QStringLiteral("Reintentar"), "outlined", place_, row);
    again->setEnabled(!busy);
    connect(again, &QPushButton::clicked, this, [this, id = w.id] { retry(id); });
    line->addWidget(again, 0, Qt::AlignVCenter);
    auto* drop = waitingButton(QStringLiteral("Retirar"), "text", place_, row);
    markDestructive(drop);
    drop->setEnabled(!busy);
    connect(drop, &QPushButton::clicked, this, [this, id = w.id] { withdraw(id); });
    line->addWidget(drop, 0, Qt::AlignVCenter);
    list_->addWidget(row);
    rowHeight = std::max(rowHeight, row->sizeHint().height());
  }
  if (scroll_)
    scroll_->setFixedHeight(std::min<int>(static_cast<int>(waiting.size()), kWaitingRowsShown) * (rowHeight + 8));
  // A row redrawn under the keyboard gives it to the panel's first button, not to nobody.
  if (hadFocus)
    if (QPushButton* first = findChild<QPushButton*>(); first && first->isEnabled()) first->setFocus(Qt::OtherFocusReason);
}

int WaitingFacturasPanel::tipoOf(const QString& rowId) const {
  for (const WaitingFactura& w : waiting_->state())
    if (w.id == rowId) return w.draft.tipoDte;
  return 33;
}

void WaitingFacturasPanel::retry(const QString& rowId) {
  if (busy_.contains(rowId)) return;
  const int tipo = tipoOf(rowId);
  busy_.insert(rowId);
  render();
  onUi(
      attempt([&] { return emission_->retryWaiting(rowId); }), this,
      [this, rowId, tipo](const FacturaEmissionResult& r) {
        busy_.remove(rowId);
        render();
        if (r.success)
          SnackBar::show(this,
                         facturaPreviewDocLabel(tipo) + QStringLiteral(" folio ") + QString::number(r.folio.value_or(0)) +
                             QStringLiteral(" emitida y guardada."),
                         SnackBarKind::success, std::nullopt, clock_.get());
        else
          SnackBar::show(this, r.message, SnackBarKind::error, std::nullopt, clock_.get());
      },
      [this, rowId](const Failure& failure) {
        busy_.remove(rowId);
        render();
        AppLogger::error(QStringLiteral("WaitingFacturasPanel"), failure.message(), failure.detail());
        SnackBar::show(this, failure.message(), SnackBarKind::error, std::nullopt, clock_.get());
      });
}

void WaitingFacturasPanel::withdraw(const QString& rowId) {
  if (busy_.contains(rowId)) return;
  const int tipo = tipoOf(rowId);
  busy_.insert(rowId);
  render();
  onUi(
      attempt([&] { return emission_->withdraw(rowId); }), this,
      [this, rowId, tipo](const FacturaWithdrawal& w) {
        busy_.remove(rowId);
        render();
        SnackBar::show(this, facturaWithdrawalText(tipo, w),
                       w.withdrawn ? SnackBarKind::neutral : SnackBarKind::warning, std::nullopt, clock_.get());
      },
      [this, rowId](const Failure& failure) {
        busy_.remove(rowId);
        render();
        AppLogger::error(QStringLiteral("WaitingFacturasPanel"), failure.message(), failure.detail());
        SnackBar::show(this, QStringLiteral("No se pudo retirar el documento pendiente: ") + failure.message(),
                       SnackBarKind::error, std::nullopt, clock_.get());
      });
}

}  // namespace morvia
