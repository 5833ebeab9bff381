/*
 * Shows supplier invoices as a list of cards under a row of filter chips, headed by their total
 * and count. Choosing a chip, refreshing or first showing the page asks the payables notifier to
 * load; its changed signal then leads to render(), which draws whatever state the notifier holds.
 * Tapping a card opens the mark-paid sheet, and a positive answer from it triggers a refresh. The
 * page keeps no invoices as fields of its own, only the filter last drawn and whether the first
 * load was requested.
 */
#include "features/commitments/presentation/pages/commitments_payables_page.h"
#include "core/utils/number_text.h"

#include "core/providers/on_ui.h"
#include "core/providers/clock.h"
#include "core/session/session_provider.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/focus_rules.h"
#include "core/widgets/elided_text.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/server_text.h"
#include "core/widgets/small_views.h"
#include "features/commitments/domain/commitment_form_texts.h"
#include "features/commitments/presentation/widgets/commitments_widgets.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// Chip order on screen. render() pairs chips_[i] with kFilters[i], so the chips must be created by
// walking this array in order.
const PayableFilter kFilters[] = {PayableFilter::pending, PayableFilter::overdue, PayableFilter::paid, PayableFilter::all};

}  // namespace

// The count comes from the page's total, while the invoices without an amount are counted among
// the rows held in the state. With a total of 12 and two such rows, the line gives the count of
// 12, the filter's name in lower case and a closing part for the 2; with none, that last part is
// left out.
QString payablesCountLine(const PayablesState& state) {
  const int total = state.page.total;
  QString line = countText(total, QStringLiteral("factura"), QStringLiteral("facturas")) + QStringLiteral(" · ") +
                 payableFilterLabel(state.filter).toLower();
  // An amount below 1 counts as missing, the same limit PayableCard uses for its "Sin monto" text.
  const auto withoutAmount = std::count_if(state.page.payables.begin(), state.page.payables.end(),
                                           [](const PayableEntity& p) { return p.amountCents < 1; });
  if (withoutAmount >= 1) line += QStringLiteral(" · ") + countNumber(withoutAmount) + QStringLiteral(" sin monto");
  return line;
}

PayableCard::PayableCard(const PayableEntity& payable, QDate today, QWidget* parent) : QWidget(parent), payable_(payable) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new TapCard(this);
  outer->addWidget(card);
  const AppTheme theme = AppTheme::of(parent);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(12, 10, 8, 10);
  row->setSpacing(12);
  row->addWidget(iconTile(CommitmentIcon::receipt, 44, card), 0, Qt::AlignVCenter);
  auto* column = new QVBoxLayout;
  column->setSpacing(3);
  auto* supplier = new ElidedLabel(serverText(payable.supplierName), 1, card);
  applyTextStyle(supplier, AppTextStyles::productName());
  column->addWidget(supplier);
  QString reference = serverText(invoiceLine(payable));
  // The due date is optional, so the suffix is added only when one is set.
  if (payable.dueDate) reference += QStringLiteral(" · vence ") + shortDateLabel(*payable.dueDate);
  reference_ = new ElidedLabel(reference, 1, card);
  reference_->setProperty("muted", true);
  column->addWidget(reference_);
  const StatusPillSpec pill = payablePill(payable, today);
  pill_ = new EntryStatusPill(pill.status, pill.label, card);
  column->addWidget(pill_, 0, Qt::AlignLeft);
  row->addLayout(column, 1);
  // An amount of 1 or more is formatted as money; 0 or a negative value shows the muted text
  // instead, so amount_ is set on both paths.
  if (payable.amountCents >= 1) {
    amount_ = new QLabel(formatCLP(payable.amountCents), card);
    applyTextStyle(amount_, AppTextStyles::price());
  } else {
    amount_ = new QLabel(QStringLiteral("Sin monto"), card);
    amount_->setProperty("muted", true);
  }
  // Maximum keeps the amount from growing past its size hint, leaving spare width to the text
  // column, which has the stretch.
  amount_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  row->addWidget(amount_);
  row->addWidget(commitmentIconLabel(CommitmentIcon::chevronRight, theme.colors.onSurfaceVariant, 20, card));
  // Emits the card's own payable_, so the receiver needs no row index to know which invoice was
  // tapped.
  connect(card, &TapCard::clicked, this, [this] { Q_EMIT opened(payable_); });
}

QString PayableCard::referenceText() const { return reference_->text(); }
QString PayableCard::pillText() const { return pill_->text(); }
EntryStatus PayableCard::pillStatus() const { return pill_->status(); }
QString PayableCard::amountText() const { return amount_->text(); }

// Builds the chips and list once, then subscribes to the notifier. The closing render() draws the
// state it already holds, since no changed signal may come before the first load.
CommitmentsPayablesPage::CommitmentsPayablesPage(Scope& scope, AppRouter& router, QWidget* parent)
    : QWidget(parent),
      payables_(scope.read(payablesProvider)),
      session_(scope.read(sessionProvider)),
      editors_(CommitmentEditorDeps::from(scope)) {
  setObjectName(QStringLiteral("CommitmentsPayablesPage"));
  holdsKeyboardWithoutStop(this);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QList<QWidget*> chipWidgets;
  for (PayableFilter filter : kFilters) {
    auto* chip = makeFilterChip(payableFilterLabel(filter));
    // The filter is captured by value because the loop variable is gone by the time a chip is
    // clicked.
    connect(chip, &QPushButton::clicked, this, [this, filter] { choose(filter); });
    chips_.append(chip);
    chipWidgets.append(chip);
  }
  column->addWidget(new FilterChipBar(chipWidgets, nullptr, QMargins(16, 8, 16, 8), content));

  list_ = new PagedRowList;
  list_->column()->setContentsMargins(16, 8, 16, 16);
  // The callback calls orgId() when it runs, so it uses the session of that moment rather than the
  // one at construction.
  body_ = new ListStateView(list_, QString(), [this] { payables_->load(orgId()); }, content);
  column->addWidget(body_, 1);

  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->addWidget(new CommitmentsModuleScaffold(router, CommitmentsTab::porPagar,
                                                 new DesktopConstrained(content, DesktopConstrained::kMaxWidth),
                                                 {refreshAction(this, [this] { refresh(); })}));
  connect(payables_.get(), &NotifierBase::changed, this, &CommitmentsPayablesPage::render);
  render();
}

// Gives an empty string when there is no session.
QString CommitmentsPayablesPage::orgId() const {
  const auto current = session_->session();
  return current ? current->orgId : QString();
}

// Searches the widget tree at each call, so it finds just the cards that exist at that moment,
// which can be fewer than the invoices in the state.
QList<PayableCard*> CommitmentsPayablesPage::cards() const { return findChildren<PayableCard*>(); }

void CommitmentsPayablesPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (loadedOnce_) return;
  loadedOnce_ = true;
  // A zero timer lets the show event finish before loading starts. Passing this as context drops
  // the call if the page is destroyed first. Later show events return above and do not load again.
  QTimer::singleShot(0, this, [this] { payables_->load(orgId()); });
}

void CommitmentsPayablesPage::choose(PayableFilter filter) { payables_->load(orgId(), filter); }

void CommitmentsPayablesPage::refresh() { payables_->refresh(orgId()); }

// The sheet answers later through onAnswer; the list is reloaded only when the answer is true.
void CommitmentsPayablesPage::open(const PayableEntity& payable) {
  onAnswer(
      openMarkPaidSheet(this, editors_, payable), this,
      [this](bool changed) {
        if (changed) refresh();
      });
}

void CommitmentsPayablesPage::render() {
  const PayablesState& s = payables_->state();
  // Only a loaded state's own filter is used for the chips. While loading or after an error, the
  // notifier's filter is used instead.
  const PayableFilter shown = s.kind == PayablesState::Kind::loaded ? s.filter : payables_->filter();
  // Sets every chip from the state, which also corrects the checked look a click may have left.
  for (int i = 0; i < chips_.size(); ++i) chips_[i]->setChecked(kFilters[i] == shown);
  switch (s.kind) {
    case PayablesState::Kind::loading: body_->showLoading(); return;
    case PayablesState::Kind::error: body_->showFailure(commitmentsFailure(s.message, s.offline)); return;
    case PayablesState::Kind::loaded: break;
  }
  if (s.page.payables.isEmpty()) {
    ListStateMessage empty;
    empty.icon = stateIcon(commitmentIconPixmap, CommitmentIcon::receipt);
    empty.text = payableFilterEmptyText(s.filter);
    body_->showEmpty(empty);
    return;
  }
  // Must be worked out before shownFilter_ is overwritten and before showLoaded(). It is true when
  // pending rows are on screen and pending rows arrive again, and false when paid rows replace
  // them or another view was showing.
  const bool samePlace = body_->shown() == ListStateView::Shown::loaded && shownFilter_ == s.filter;
  shownFilter_ = s.filter;
  // The header (total and count) is the first row, the invoices follow a page at a time.
  list_->setRows(
      static_cast<int>(s.page.payables.size()) + 1,
      [this, s, today = todayOn(*editors_.clock)](int i) -> QWidget* {
        // Row 0 is the header, so row i shows payable i - 1: three invoices make four rows. The
        // lambda holds copies of the state and of today's date, so rows built later match the same
        // snapshot.
        if (i == 0) return payablesHeader(s);
        auto* card = new PayableCard(s.page.payables.at(i - 1), today, list_->rowsWidget());
        connect(card, &PayableCard::opened, this, &CommitmentsPayablesPage::open);
        return card;
      },
      samePlace);
  body_->showLoaded();
}

// Each call builds a new header and points total_ and count_ at its labels, so both refer to the
// header built last.
QWidget* CommitmentsPayablesPage::payablesHeader(const PayablesState& s) {
  auto* header = new QWidget;
  auto* headerColumn = new QVBoxLayout(header);
  headerColumn->setContentsMargins(4, 4, 4, 8);
  headerColumn->setSpacing(2);
  // The sum is taken from the page as given, not added up from the rows; below 1 it is replaced by
  // a text.
  total_ = new QLabel(s.page.totalCents < 1 ? QStringLiteral("Sin montos declarados") : formatCLP(s.page.totalCents), header);
  total_->setObjectName(QStringLiteral("PayablesTotal"));
  applyTextStyle(total_, AppTextStyles::pageTitle());
  count_ = new QLabel(payablesCountLine(s), header);
  count_->setProperty("muted", true);
  headerColumn->addWidget(total_);
  headerColumn->addWidget(count_);
  return header;
}

}  // namespace morvia
