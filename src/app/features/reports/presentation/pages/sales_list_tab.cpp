/*
 * Draws the searchable list of sales and the sheet with the detail of one sale. SalesListNotifier
 * holds the list's state: search, chips and buttons only call it, and its changed signal brings
 * the result back through render() and then renderChips(). render() builds the content for
 * loading, failure, empty and loaded states; while a list with sales stays on screen,
 * updateResults() compares the new rows with shown_ and rebuilds only those that differ. A click
 * on a card opens a SaleDetailSheet, which fetches the sale by its id and fills itself when the
 * answer arrives.
 */
#include "features/reports/presentation/pages/sales_list_tab.h"
#include "core/utils/number_text.h"

#include "core/providers/on_ui.h"
#include "core/utils/date_labels.h"
#include "core/utils/money.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/overlays.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/small_views.h"
#include "features/payments/presentation/providers/payment_kinds_provider.h"
#include "features/reports/domain/report_texts.h"
#include "features/reports/presentation/providers/report_load.h"
#include "features/reports/presentation/widgets/report_views.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

const QString kSep = QStringLiteral("  ·  ");

// Sales that this terminal (or another) has not uploaded yet are not in the server's
// reports; the list says so where it is empty or may look short.
const QString kUploadNote =
    QStringLiteral("Las ventas que aún no se suben al servidor no aparecen en los reportes.");

// Works on a copy of the label's palette, so only the text colour changes and the other roles stay
// as they were.
void tint(QLabel* label, const QColor& color) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  label->setPalette(p);
}

// Codes 33 and 34 share one icon and colour pair, 39 and 41 another, and 61 has its own. Any other
// code, 0 included, gets the last, neutral one, so a new code still draws something.
QWidget* docAvatar(int dteCode, QWidget* parent) {
  const AppTheme t = AppTheme::of(parent);
  QColor square, ink;
  QString body;
  if (dteCode == 33 || dteCode == 34) {
    square = t.isDark() ? QColor(0x2A2625) : QColor(0xEAE7E7);
    ink = t.isDark() ? QColor(0xE6E3E2) : QColor(0x201E1D);
    body = QStringLiteral(R"(<path d="M6 3h9l3 3v15H6z" fill="none" stroke="C" stroke-width="1.8"/><path d="M9 11h6M9 15h6" stroke="C" stroke-width="1.8"/>)");
  } else if (dteCode == 39 || dteCode == 41) {
    square = t.isDark() ? QColor(0x0C2B20) : QColor(0xDCEFE5);
    ink = t.colors.primary;
    body = QStringLiteral(R"(<path d="M7 2h10v20l-2.5-1.5L12 22l-2.5-1.5L7 22z" fill="none" stroke="C" stroke-width="1.8"/><path d="M10 7h4M10 11h4M10 15h4" stroke="C" stroke-width="1.8"/>)");
  } else if (dteCode == 61) {
    square = t.isDark() ? QColor(0x3A2A0C) : QColor(0xF8E7D0);
    ink = t.isDark() ? QColor(0xE0A33A) : QColor(0xB45309);
    body = QStringLiteral(R"(<path d="M9 14L4 9l5-5M4 9h10a6 6 0 0 1 0 12h-3" fill="none" stroke="C" stroke-width="1.8"/>)");
  } else {
    square = report_colors::surfaceHighest(t);
    ink = t.colors.onSurfaceVariant;
    body = QStringLiteral(R"(<path d="M6 3h12v18l-3-2-3 2-3-2-3 2z" fill="none" stroke="C" stroke-width="1.8"/>)");
  }
  auto* avatar = new QLabel(parent);
  avatar->setFixedSize(40, 40);
  avatar->setAlignment(Qt::AlignCenter);
  avatar->setStyleSheet(QStringLiteral("background:%1;border-radius:10px;").arg(square.name()));
  avatar->setPixmap(lineIconPixmap(body, ink, 22, parent ? parent->devicePixelRatioF() : 1.0));
  return avatar;
}

}  // namespace

// The order of the tests matters. Without a code or a folio the answer is "sin DTE" whatever the
// statuses say, and an "OK" wins over "sent_sii". Code 39 with folio 120, no siiStatus and
// docStatus "sent_sii" gives "enviada". SaleCard compares its chip with these exact words to
// choose colour and icon, so a change of wording has to be made in both places.
QString siiChipText(const SaleListItemEntity& s) {
  if (s.dteCode < 1 || s.folio < 1) return QStringLiteral("sin DTE");
  if (s.siiStatus == QLatin1String("OK")) return QStringLiteral("aceptada");
  if (s.docStatus == QLatin1String("sent_sii")) return QStringLiteral("enviada");
  return QStringLiteral("por enviar");
}

SaleCard::SaleCard(const SaleListItemEntity& sale, bool showStore, QWidget* parent) : QFrame(parent) {
  const AppTheme t = AppTheme::of(parent);
  setCursor(Qt::PointingHandCursor);
  // The style sheet selects by this name, so the border and background stay on the card; a bare
  // rule would also reach the labels inside it.
  setObjectName(QStringLiteral("saleCard"));
  setStyleSheet(QStringLiteral("#saleCard{background:%1;border:1px solid %2;border-radius:12px;}")
                    .arg(t.colors.surface.name(), t.colors.outline.name()));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(12);
  row->addWidget(docAvatar(sale.dteCode, this), 0, Qt::AlignTop);
  auto* middle = new QVBoxLayout;
  middle->setSpacing(2);
  auto* title = reportLabel(sale.timeLabel() + QStringLiteral("  ") + sale.documentTitle(), this, 0, QFont::DemiBold);
  // Ignored keeps the length of the text out of the width the layout asks for: a long title takes
  // the room that is left instead of widening the card. The second line does the same.
  title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  middle->addWidget(title);
  // The item count is always there and the rest joins only when it has a value, so no separator is
  // left hanging. Two payment methods A and B read "A + B" as a single part.
  QStringList parts{countText(sale.itemCount, QStringLiteral("ítem"), QStringLiteral("ítems"))};
  if (!sale.paymentMethods.isEmpty()) parts << sale.paymentMethods.join(QStringLiteral(" + "));
  if (showStore && !sale.storeName.isEmpty()) parts << sale.storeName;
  if (!sale.cashierName.isEmpty()) parts << sale.cashierName;
  second_ = parts.join(kSep);
  auto* second = mutedLabel(second_, this, 9);
  second->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  middle->addWidget(second);
  if (sale.hasCustomer())
    middle->addWidget(iconRow(iconPixmap(AppIcon::person, t.colors.onSurfaceVariant, 14, devicePixelRatioF()),
                              mutedLabel(sale.customerLine(), this, 9), this));
  if (sale.manualDiscountCents > 0) {
    auto* flag = reportLabel(QStringLiteral("Descuento manual"), this, 9);
    tint(flag, t.colors.error);
    middle->addWidget(
        iconRow(lineIconPixmap(report_icons::flag(), t.colors.error, 14, devicePixelRatioF()), flag, this));
  }
  row->addLayout(middle, 1);
  auto* right = new QWidget(this);
  // A fixed width lines up the amounts and chips from card to card, whatever their length.
  right->setFixedWidth(100);
  auto* r = new QVBoxLayout(right);
  r->setContentsMargins(0, 0, 0, 0);
  r->setSpacing(4);
  auto* amount = reportLabel(formatCLP(sale.totalCents), right, 0, QFont::Bold);
  amount->setAlignment(Qt::AlignRight);
  r->addWidget(amount);
  chip_ = siiChipText(sale);
  // This colour is kept by the last branch, which serves both "enviada" and "por enviar": they
  // share the clock icon and differ only in the text. "sin DTE" leaves the icon empty, and then no
  // icon label is added below.
  QColor chipColor = t.colors.onSurfaceVariant;
  QString icon;
  if (chip_ == QLatin1String("sin DTE")) {
    chipColor = report_colors::outlineGrey(t);
  } else if (chip_ == QLatin1String("aceptada")) {
    chipColor = t.isDark() ? QColor(0x6FD3A8) : QColor(0x0A5238);
    icon = QStringLiteral(R"(<circle cx="12" cy="12" r="9" fill="none" stroke="C" stroke-width="2"/><path d="M8 12l3 3 5-6" fill="none" stroke="C" stroke-width="2"/>)");
  } else {
    icon = QStringLiteral(R"(<circle cx="12" cy="12" r="9" fill="none" stroke="C" stroke-width="2"/><path d="M12 7v5l3 2" fill="none" stroke="C" stroke-width="2"/>)");
  }
  auto* chip = reportLabel(chip_, right, 8);
  tint(chip, chipColor);
  auto* chipRow = new QHBoxLayout;
  chipRow->setSpacing(4);
  chipRow->addStretch(1);
  if (!icon.isEmpty()) {
    auto* glyph = new QLabel(right);
    glyph->setPixmap(lineIconPixmap(icon, chipColor, 12, devicePixelRatioF()));
    chipRow->addWidget(glyph);
  }
  chipRow->addWidget(chip);
  r->addLayout(chipRow);
  row->addWidget(right, 0, Qt::AlignTop);
}

// The click counts on release and only with the pointer still over the card, so dragging off it
// before letting go cancels.
void SaleCard::mouseReleaseEvent(QMouseEvent* event) {
  if (rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

// Starts with a spinner in a box 200 high, which is replaced once by either the sale or a message.
// The session is read only here, to check that there is an organisation; without one no request is
// sent.
SaleDetailSheet::SaleDetailSheet(std::shared_ptr<ReportGrpcDatasource> reports,
                                 std::shared_ptr<SessionNotifier> session, std::shared_ptr<Clock> clock,
                                 const QString& saleId, QWidget* parent)
    : QWidget(parent), clock_(std::move(clock)) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(20, 16, 20, 20);
  auto* busy = new QWidget(this);
  busy->setFixedHeight(200);
  auto* b = new QVBoxLayout(busy);
  b->addWidget(new BusyIndicator(32, 3, busy), 0, Qt::AlignCenter);
  column_->addWidget(busy);
  const auto org = sessionOrgId(*session);
  // Runs either at once, below, or from the error callback after the constructor has returned.
  // That is why busy is captured by value: a reference to the local pointer would dangle by then.
  const auto fail = [this, busy](const QString& text) {
    busy->deleteLater();
    auto* label = reportLabel(text, this);
    label->setWordWrap(true);
    column_->addWidget(label);
  };
  if (!org || org->isEmpty()) {
    fail(noOrganisationFailure().message());
    return;
  }
  onUi(
      reports->getSaleDetail(saleId), this,
      [this, busy](const SaleDetailEntity& d) {
        busy->deleteLater();
        show(d);
      },
      [fail](const Failure& f) { fail(reportFailureText(f)); });
}

// Labels that hold only a pixmap have an empty text and are left out.
QStringList SaleDetailSheet::texts() const {
  QStringList out;
  for (auto* l : findChildren<QLabel*>())
    if (!l->text().isEmpty()) out << l->text();
  return out;
}

// Not QWidget::show(): it takes the fetched sale and builds the whole content, in place of the
// spinner that the caller has already released.
void SaleDetailSheet::show(const SaleDetailEntity& d) {
  loaded_ = true;
  const AppTheme t = AppTheme::of(this);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* body = new QWidget;
  auto* c = new QVBoxLayout(body);
  c->setSpacing(6);
  const auto& s = d.summary;
  c->addWidget(reportLabel(s.documentTitle(), body, 14, QFont::Bold));
  // A missing store is left out, but a missing cashier is spelled out here, while the card in the
  // list drops both.
  QStringList meta{dayLabel(s.soldAt, clock_->now()), s.timeLabel()};
  if (!s.storeName.isEmpty()) meta << s.storeName;
  meta << (s.cashierName.isEmpty() ? QStringLiteral("cajero no registrado") : s.cashierName);
  c->addWidget(mutedLabel(meta.join(kSep), body, 9));
  if (s.hasCustomer()) {
    auto* customer = reportLabel(s.customerLine(), body);
    customer->setWordWrap(true);
    // Room for two lines of text: with a line spacing of 18 the limit is 38 pixels. Word wrap
    // alone would let a long name push the rest down.
    customer->setMaximumHeight(customer->fontMetrics().lineSpacing() * 2 + 2);
    c->addWidget(iconRow(iconPixmap(AppIcon::person, t.colors.onSurfaceVariant, 16, devicePixelRatioF()), customer, body));
  }
  c->addSpacing(8);
  // Adds one row with the text stretching on the left and the amount in a fixed column of 96, so
  // all amounts share a right edge. It returns the amount's label so that the caller can recolour
  // it. The captures by reference hold because it is used only within this method.
  const auto moneyRow = [&](QWidget* left, const QString& amount, bool bold = false, int size = 0) {
    auto* row = new QHBoxLayout;
    row->addWidget(left, 1);
    auto* a = reportLabel(amount, body, size, bold ? QFont::Bold : QFont::Normal);
    a->setFixedWidth(96);
    a->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row->addWidget(a, 0, Qt::AlignTop);
    c->addLayout(row);
    return a;
  };
  for (const auto& line : d.lines) {
    auto* name = reportLabel(line.name.isEmpty() ? QStringLiteral("Ítem eliminado") : line.name, body, 0,
                             QFont::DemiBold);
    name->setWordWrap(true);
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
    QWidget* nameCell = line.isService
                            ? iconRow(iconPixmap(AppIcon::work, t.colors.onSurfaceVariant, 16, devicePixelRatioF()), name, body)
                            : name;
    // The gross amount is preferred, since the discounts are listed on their own rows below; a
    // gross of 0 falls back to the line's total.
    moneyRow(nameCell, formatCLP(line.grossCents >= 1 ? line.grossCents : line.lineTotalCents));
    QString qty = line.qtyLabel() + QStringLiteral(" × ") + formatCLP(line.unitPriceCents);
    if (!line.sku.isEmpty()) qty += kSep + line.sku;
    c->addWidget(mutedLabel(qty, body, 9));
    if (!line.manualDiscountReason.isEmpty())
      c->addWidget(mutedLabel(QLatin1Char('"') + line.manualDiscountReason + QLatin1Char('"'), body, 9));
    // The minus sign is added here, so amountCents is expected without one. Each discount is a row
    // of its own under the line it belongs to.
    for (const auto& x : line.discounts) {
      auto* label = reportLabel(x.label, body, 9);
      tint(label, t.colors.primary);
      auto* amount = moneyRow(label, QStringLiteral("-") + formatCLP(x.amountCents), true, 9);
      tint(amount, t.colors.primary);
    }
    c->addSpacing(6);
  }
  auto* line = new QFrame(body);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background:%1;").arg(t.colors.outline.name()));
  c->addWidget(line);
  // The exempt row appears only when there is an amount, while net and tax are written even when
  // they are zero.
  if (d.exemptCents > 0) moneyRow(reportLabel(QStringLiteral("Exento"), body), formatCLP(d.exemptCents));
  moneyRow(reportLabel(QStringLiteral("Neto"), body), formatCLP(d.netCents));
  moneyRow(reportLabel(QStringLiteral("IVA"), body), formatCLP(d.taxCents));
  moneyRow(reportLabel(QStringLiteral("Total"), body, 13, QFont::Bold), formatCLP(s.totalCents), true, 13);
  c->addSpacing(12);
  c->addWidget(new SectionLabel(QStringLiteral("PAGOS"), false, body));
  for (const auto& p : d.payments) {
    QString label = p.label;
    if (!p.reference.isEmpty()) label += QStringLiteral(" · ") + p.reference;
    moneyRow(reportLabel(label, body), formatCLP(p.amountCents));
  }
  c->addStretch(1);
  // body was created without a parent, and the scroll area takes ownership of it here. This comes
  // after the layout is filled because Qt wants the layout in place before setWidget().
  scroll->setWidget(body);
  column_->addWidget(scroll, 1);
}

// Each call builds a new sheet, and with it a new request, so the detail is fetched again every
// time it is opened.
ModalOverlay* openSaleDetail(QWidget* context, const ReportTabDeps& deps, const QString& saleId) {
  auto* sheet = new SaleDetailSheet(deps.reports, deps.session, deps.clock, saleId);
  return presentDetail(context, sheet, QStringLiteral("saleDetail"), 560, 0.75, 720);
}

// The layouts come first because render() and renderChips() fill body_ and chipsHolder_, and list_
// must exist before either runs, as both read its state. The two calls at the end draw the initial
// state: anything the notifier signalled while it was being constructed came before the
// connection.
SalesListTab::SalesListTab(const ReportTabDeps& deps, QWidget* parent) : ReportTab(parent), deps_(deps) {
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  search_ = new SearchTextField(QStringLiteral("Buscar por folio"), false, inner);
  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(16, 12, 16, 0);
  searchRow->addWidget(search_);
  column->addLayout(searchRow);
  chipsHolder_ = new QWidget(inner);
  new QVBoxLayout(chipsHolder_);
  chipsHolder_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(chipsHolder_);
  body_ = new QVBoxLayout;
  column->addLayout(body_, 1);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(centredColumn(inner, 960, this));

  list_ = std::make_unique<SalesListNotifier>(deps_.reports, deps_.scope, deps_.session);
  connect(list_.get(), &NotifierBase::changed, this, [this] {
    render();
    renderChips();
  });
  // Waits for a pause of 350 ms: each change cancels the timer of the one before, so typing "1",
  // "12", "123" quickly searches once, for "123".
  connect(search_, &SearchTextField::changed, this, [this](const QString& text) {
    debounce_.cancel();
    debounce_ = deps_.clock->after(350, this, [this, text] { list_->setSearch(text); });
  });
  // Clearing takes effect at once. The pending timer has to go first, or the old text would be
  // searched again up to 350 ms after the field was emptied.
  connect(search_, &SearchTextField::cleared, this, [this] {
    debounce_.cancel();
    list_->setSearch(QString());
  });
  // The payment kinds may arrive after the first draw; only the chips depend on them, so the list
  // is left alone.
  if (deps_.paymentKinds) connect(deps_.paymentKinds.get(), &NotifierBase::changed, this, [this] { renderChips(); });
  renderChips();
  render();
}

// A search still waiting would otherwise call into list_ while the tab is being destroyed.
SalesListTab::~SalesListTab() { debounce_.cancel(); }

void SalesListTab::refresh() { list_->load(); }

// Empty while a spinner or a message is on screen, as results_ is null then. Otherwise it holds
// only the cards the list has built so far.
QList<SaleCard*> SalesListTab::cards() const {
  return results_ ? results_->findChildren<SaleCard*>() : QList<SaleCard*>{};
}

QString SalesListTab::headerText() const { return header_; }
QString SalesListTab::messageText() const { return message_; }

// Does two jobs: it builds the chips the first time and whenever the payment codes or their order
// change, and on every call it sets which ones are checked. Keeping the chips otherwise means a
// click does not destroy the button it came from.
void SalesListTab::renderChips() {
  const SalesListState& s = list_->state();
  const bool loaded = s.kind == SalesListState::Kind::loaded;
  QList<PaymentKindEntity> kinds;
  // While the kinds are loading or have no value the list stays empty, which leaves the discount
  // chip alone, without the separator.
  if (deps_.paymentKinds && deps_.paymentKinds->state().hasValue() && !deps_.paymentKinds->state().isLoading())
    kinds = deps_.paymentKinds->state().value();
  QList<QString> codes;
  for (const auto& k : kinds) codes << k.code;
  if (!discount_ || codes != paymentCodes_) {
    auto* layout = chipsHolder_->layout();
    // takeAt() hands over the layout item but not its widget, so each is released separately. The
    // pointers in paymentChips_ are dropped next, and discount_ is replaced, before anything uses
    // them again.
    while (QLayoutItem* item = layout->takeAt(0)) {
      if (item->widget()) item->widget()->deleteLater();
      delete item;
    }
    paymentChips_.clear();
    paymentCodes_ = codes;
    QList<QWidget*> chips;
    discount_ = makeFilterChip(QStringLiteral("Descuento manual"), false, chipsHolder_);
    discount_->setIcon(lineIconPixmap(report_icons::flag(), AppTheme::of(this).colors.onSurfaceVariant, 16,
                                      devicePixelRatioF()));
    // Listens to clicked rather than toggled on purpose: the setChecked() calls at the end of this
    // method do not emit clicked, so showing the state never sends the filter back to the
    // notifier.
    connect(discount_, &QPushButton::clicked, this, [this](bool on) { list_->setOnlyDiscounted(on); });
    chips << discount_;
    if (!kinds.isEmpty()) {
      auto* separator = new QFrame(chipsHolder_);
      separator->setFixedSize(1, 24);
      separator->setStyleSheet(QStringLiteral("background:%1;").arg(AppTheme::of(this).colors.outline.name()));
      chips << separator;
    }
    for (const auto& k : kinds) {
      auto* chip = makeFilterChip(k.label, false, chipsHolder_);
      // Switching a chip off sends an empty code, which stands for no payment filter. The state
      // holds a single method, so choosing another chip unchecks the first when the chips are next
      // synchronised. The code is copied because kinds ends with this method.
      connect(chip, &QPushButton::clicked, this, [this, code = k.code](bool on) {
        list_->setPaymentMethod(on ? code : QString());
      });
      paymentChips_ << chip;
      chips << chip;
    }
    layout->addWidget(new FilterChipBar(chips, nullptr, QMargins(16, 8, 16, 8), chipsHolder_));
  }
  // The chips show the filters of the list on screen.
  discount_->setChecked(loaded && s.onlyDiscounted);
  // paymentChips_ and paymentCodes_ run in parallel: both were filled from the same kinds in the
  // same order, so index i means the same kind in each.
  for (int i = 0; i < paymentChips_.size(); ++i)
    paymentChips_[i]->setChecked(loaded && s.paymentMethod == paymentCodes_[i]);
}

namespace {

// Has to cover everything SaleCard draws: a field shown there but not compared here would leave
// the old card on screen after a refresh. The id counts as well, because the card's click opens
// the sale by it.
bool sameSale(const SaleListItemEntity& a, const SaleListItemEntity& b) {
  return a.id == b.id && a.soldAt == b.soldAt && a.dteCode == b.dteCode && a.folio == b.folio &&
         a.totalCents == b.totalCents && a.itemCount == b.itemCount && a.discountCents == b.discountCents &&
         a.manualDiscountCents == b.manualDiscountCents && a.cashierName == b.cashierName &&
         a.storeName == b.storeName && a.siiStatus == b.siiStatus && a.docStatus == b.docStatus &&
         a.paymentMethods == b.paymentMethods && a.customerName == b.customerName && a.customerRut == b.customerRut;
}

// The row that asks for more carries no data and so always matches; its spinner or button depends
// on loadingMore, which updateResults() compares itself.
bool sameRow(const SalesRow& a, const SalesRow& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case SalesRow::Kind::day: return a.date == b.date && a.count == b.count && a.amountCents == b.amountCents;
    case SalesRow::Kind::sale: return sameSale(a.sale, b.sale);
    case SalesRow::Kind::more: return true;
  }
  return false;
}

}  // namespace

// The closing note is present exactly when the server has nothing more.
SalesListTab::Shown SalesListTab::shownOf(const SalesListState& s) const {
  Shown shown{buildSalesRows(s.hasMore(), s.sales), !s.hasMore(), s.loadingMore};
  return shown;
}

// The note counts as one extra row after the last one: 2 day headers and 5 sales with the note
// make 8, and index 7 is the note.
int SalesListTab::Shown::count() const { return static_cast<int>(rows.size()) + (withNote ? 1 : 0); }

// Returns the function that builds row i. The list keeps it and calls it later as rows are needed,
// so it owns copies of the rows and of the moment "now", which also makes all day labels of one
// draw agree. results_ must already point to the list, since the new widgets take its rows widget
// as parent.
PagedRowList::RowFor SalesListTab::rowFor(const Shown& shown) {
  auto* scroll = results_.data();
  const bool showStore = list_->scope().storeId.isEmpty();
  const QDateTime now = deps_.clock->now();
  return [this, scroll, salesRows = shown.rows, showStore, now, loadingMore = shown.loadingMore](int i) -> QWidget* {
    QWidget* rows = scroll->rowsWidget();
    if (i >= static_cast<int>(salesRows.size())) {
      // The note closes the list once the server has nothing more.
      auto* note = mutedLabel(kUploadNote, rows, 8);
      note->setAlignment(Qt::AlignHCenter);
      return note;
    }
    const SalesRow& row = salesRows.at(i);
    switch (row.kind) {
      case SalesRow::Kind::day: {
        auto* line = new QWidget(rows);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 8, 0, 0);
        // The row has only a date and dayLabel() wants a date with a time. Noon exists on every
        // day, while midnight can be skipped by a clock change in some time zones.
        h->addWidget(reportLabel(dayLabel(QDateTime(row.date, QTime(12, 0)), now) + QStringLiteral("  ·  ") +
                                     countText(row.count, QStringLiteral("venta"), QStringLiteral("ventas")),
                                 line, 0, QFont::DemiBold),
                     1);
        // The day's amount is optional; without it the header shows just the day and the count.
        if (row.amountCents) h->addWidget(reportLabel(formatCLP(*row.amountCents), line, 0, QFont::Bold));
        return line;
      }
      case SalesRow::Kind::sale: {
        auto* card = new SaleCard(row.sale, showStore, rows);
        // The id is copied into the handler so that the click does not depend on the row data,
        // which may have been replaced by then.
        connect(card, &SaleCard::clicked, this, [this, id = row.sale.id] { openSaleDetail(this, deps_, id); });
        return card;
      }
      case SalesRow::Kind::more: {
        auto* holder = new QWidget(rows);
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        // The look is fixed when the row is built: a spinner takes the button's place while a page
        // is on its way, so there is nothing to press twice. updateResults() builds the row again
        // when loadingMore changes.
        if (loadingMore) {
          h->addWidget(new BusyIndicator(24, 3, holder), 0, Qt::AlignHCenter);
        } else {
          more_ = new QPushButton(QStringLiteral("Cargar más"), holder);
          more_->setProperty("variant", QStringLiteral("text"));
          connect(more_, &QPushButton::clicked, this, [this] { list_->loadMore(); });
          h->addWidget(more_, 0, Qt::AlignHCenter);
        }
        return holder;
      }
    }
    return nullptr;
  };
}

// With 50 sales loaded out of 120 it reads "50 de 120 ventas"; once all are loaded the first part
// goes and only the total is left.
QString SalesListTab::headerOf(const SalesListState& s) {
  const int n = static_cast<int>(s.sales.size());
  return (n < s.total ? countNumber(n) + QStringLiteral(" de ") : QString()) +
         countText(s.total, QStringLiteral("venta"), QStringLiteral("ventas"));
}

// Needs the labels, the strip and the list that the loaded branch of render() created. It first
// undoes the fading of a reload, then works out which rows to replace.
void SalesListTab::updateResults(const SalesListState& s) {
  header_ = headerOf(s);
  headerLabel_->setText(header_);
  totalLabel_->setText(formatCLP(s.totalCents));
  strip_->setBusy(false);
  setFaded(results_, false);
  const Shown next = shownOf(s);
  // Only the rows that differ from those on screen are built again: a page of the server
  // added at the end changes the last day's header and the closing row, and a refresh
  // that brings the same sales changes nothing.
  const auto keyOf = [](const Shown& shown, int i) -> const SalesRow* {
    return i < static_cast<int>(shown.rows.size()) ? &shown.rows.at(i) : nullptr;  // none: the closing note
  };
  QList<int> changed;
  const int common = std::min(shown_.count(), next.count());
  // Suppose a day header, 3 sales and the "more" row (5 rows) become a header, 5 sales and the
  // note (7). The first 5 places are compared: 0 changes because its count does, and 4 because a
  // sale replaces "more". Places 5 and 6 are new and come in through the larger count.
  for (int i = 0; i < common; ++i) {
    const SalesRow* before = keyOf(shown_, i);
    const SalesRow* now = keyOf(next, i);
    bool differs = before != now;  // the closing note against a row, or both the note
    if (before && now)
      differs = !sameRow(*before, *now) || (now->kind == SalesRow::Kind::more && shown_.loadingMore != next.loadingMore);
    if (differs) changed << i;
  }
  // A list that grew by a page of the server shows that page too, where it stood.
  int wanted = results_->shownRows();
  // With all 52 of 52 rows shown and 102 now available, 102 are wanted. With only 40 of the 52
  // shown, 40 stays, as the rest had not been reached yet.
  if (next.count() > shown_.count() && results_->shownRows() >= shown_.count()) wanted = next.count();
  auto rows = rowFor(next);
  // Replaced only now, because the comparison above needs the rows that are still on screen.
  shown_ = next;
  results_->updateRows(next.count(), std::move(rows), changed, wanted);
}

void SalesListTab::render() {
  const SalesListState& s = list_->state();
  // A reload keeps the old rows, faded under the busy strip, and returns before anything is torn
  // down, so the scroll position survives. updateResults() lifts the fading when the new sales
  // arrive.
  if (content_ && s.kind == SalesListState::Kind::loaded && s.reloading && results_) {
    setFaded(results_, true);
    strip_->setBusy(true);
    return;
  }
  // An empty result does not take this path: it falls through, and the list gives way to a
  // message.
  if (content_ && results_ && s.kind == SalesListState::Kind::loaded && !s.sales.isEmpty())
    return updateResults(s);
  if (content_) {
    // The deletion is deferred because this can run from a click inside content_, such as the
    // retry of the failure message, and deleting a button within its own signal would crash.
    body_->removeWidget(content_);
    content_->deleteLater();
  }
  content_ = nullptr;
  // The old widgets live on until the event loop runs again, so the pointers are cleared by hand.
  // Otherwise a second render() in between would update a list about to disappear, and cards()
  // would still find its cards.
  results_ = nullptr;
  more_ = nullptr;
  header_.clear();
  message_.clear();
  shown_ = {};
  switch (s.kind) {
    case SalesListState::Kind::loading: content_ = loadingBox(this); break;
    case SalesListState::Kind::failure: {
      message_ = s.message;
      content_ = new ReportMessageView(ReportMessageView::Icon::cloudOff, s.message, [this] { list_->load(); }, this);
      break;
    }
    case SalesListState::Kind::loaded: {
      if (s.sales.isEmpty()) {
        // Tells an empty period apart from filters that match nothing, so the user knows whether
        // removing a filter can help. This message gets no retry action.
        message_ = s.hasFilters() ? QStringLiteral("Ninguna venta calza con los filtros.")
                                  : QStringLiteral("No hubo ventas en ") + list_->scope().period.label().toLower() +
                                        QLatin1Char('.');
        content_ = new ReportMessageView(ReportMessageView::Icon::receipt, message_, {}, this, kUploadNote);
        break;
      }
      auto* box = new QWidget(this);
      auto* c = new QVBoxLayout(box);
      c->setContentsMargins(0, 0, 0, 0);
      c->setSpacing(0);
      auto* head = new QHBoxLayout;
      head->setContentsMargins(16, 4, 16, 6);
      header_ = headerOf(s);
      headerLabel_ = mutedLabel(header_, box, 9);
      head->addWidget(headerLabel_, 1);
      totalLabel_ = reportLabel(formatCLP(s.totalCents), box, 0, QFont::Bold);
      head->addWidget(totalLabel_);
      c->addLayout(head);
      strip_ = new ProgressStrip(box);
      c->addWidget(strip_);
      // The server pages the sales; a page of rows holds one of its pages whole (its sales,
      // a day header each at most, and the row that asks for the next).
      auto* scroll = new PagedRowList(box, 2 * SalesListNotifier::kPageSize + 2);
      scroll->column()->setContentsMargins(16, 4, 16, 16);
      // Set before rowFor() is called below, which reads results_ to find the parent of the rows.
      results_ = scroll;
      shown_ = shownOf(s);
      scroll->setRows(shown_.count(), rowFor(shown_));
      // Scrolling near the end fetches the next page without a tap, once every row
      // already here is built.
      connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, scroll](int v) {
        if (!scroll->hasMore() && scroll->builtRows() >= scroll->shownRows() &&
            v >= scroll->verticalScrollBar()->maximum() - 200)
          list_->loadMore();
      });
      c->addWidget(scroll, 1);
      content_ = box;
      break;
    }
  }
  body_->addWidget(content_, 1);
}

}  // namespace morvia
