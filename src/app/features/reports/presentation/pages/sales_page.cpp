/*
 * Frames the sales reports: a page bar with the store picker and refresh button, then the period
 * bar, four equal tabs and the page of the chosen tab. SalesPage hands one shared scope object to
 * the picker, the period bar and the tab pages. A choice of period or store is written to that
 * scope, and its changed signal makes the controls redraw from it. Tab changes go through the tab
 * bar's currentChanged signal, on which SalesPage swaps the page below. The picker also reads its
 * stores again when the session changes and drops answers that come late.
 */
#include "features/reports/presentation/pages/sales_page.h"

#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"
#include "core/router/app_router.h"
#include "core/router/router_provider.h"
#include "core/session/session_provider.h"
#include "core/utils/number_text.h"
#include "core/widgets/app_calendar.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_shell/app_shell_page_bar.h"
#include "core/widgets/overlays.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/server_text.h"
#include "core/widgets/small_views.h"
#include "features/device/data/datasources/store_grpc_datasource.h"
#include "features/device/presentation/providers/device_providers.h"
#include "features/payments/presentation/providers/payment_kinds_provider.h"
#include "features/reports/presentation/pages/cash_sessions_tab.h"
#include "features/reports/presentation/pages/sales_list_tab.h"
#include "features/reports/presentation/pages/sales_summary_tab.h"
#include "features/reports/presentation/pages/top_products_tab.h"
#include "features/reports/presentation/providers/report_load.h"
#include "features/reports/presentation/widgets/report_views.h"

#include <QtWidgets/QScrollArea>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace morvia {

QString salesTabLabel(SalesTab tab) {
  switch (tab) {
    case SalesTab::reportes: return QStringLiteral("Reportes");
    case SalesTab::clientes: return QStringLiteral("Clientes");
    case SalesTab::promociones: return QStringLiteral("Promociones");
  }
  // Reached by a value outside the enum; the title is then empty.
  return {};
}

SalesModuleScaffold::SalesModuleScaffold(AppRouter& router, SalesTab tab, QWidget* body,
                                         const QList<QWidget*>& actions, QWidget* parent)
    : PageSkeleton(router, salesTabLabel(tab), body, actions, 0, parent) {}

// The cuts fall at width / count * i, for i from 1 to count - 1: 4 tabs over 800 px give 200, 400
// and 600. A single tab or an empty width gives no cuts, and the early return also keeps the
// division away from a zero count.
QList<double> tabDividerOffsets(int count, double width) {
  QList<double> offsets;
  if (count < 2 || width <= 0) return offsets;
  for (int i = 1; i < count; ++i) offsets.append(width / count * i);
  return offsets;
}

SalesTabBar::SalesTabBar(QWidget* parent) : QTabBar(parent) {
  for (const char* label : {"Resumen", "Ventas", "Ranking", "Cajas"}) addTab(QString::fromUtf8(label));
  setExpanding(true);
  setDrawBase(false);
  setDocumentMode(true);
  setFixedHeight(49);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// A tab asks for its equal share of the bar, or for more if its text needs it: 4 tabs in 800 px
// ask for at least 200 each. The inner max keeps the division defined while the bar has no tabs.
QSize SalesTabBar::tabSizeHint(int index) const {
  const QSize base = QTabBar::tabSizeHint(index);
  return {std::max(base.width(), width() / std::max(1, count())), 49};
}

void SalesTabBar::paintEvent(QPaintEvent* event) {
  {
    // This painter must end with its block: the base class opens its own on the same widget, and
    // Qt allows one active painter per device.
    QPainter p(this);
    p.fillRect(rect(), AppTheme::of(this).colors.surface);
  }
  QTabBar::paintEvent(event);
  // Opened after the base class has drawn, so that the top line and the separators lie over the
  // tabs.
  QPainter p(this);
  const QColor divider = AppTheme::of(this).dividerColor();
  p.setPen(QPen(divider, 1));
  p.drawLine(0, 0, width(), 0);
  for (double x : tabDividerOffsets(count(), width())) p.drawLine(QPointF(x, 8), QPointF(x, height() - 8));
}

SalesScopeBar::SalesScopeBar(std::shared_ptr<SalesScopeNotifier> scope, QWidget* parent)
    : QWidget(parent), scope_(std::move(scope)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 16, 0);
  row->setSpacing(0);
  // The order here must match the numbers of SalesPeriodPreset from 0, because render() checks the
  // chip whose index equals the preset's number.
  const std::pair<const char*, SalesPeriodPreset> presets[] = {{"Hoy", SalesPeriodPreset::today},
                                                                {"Ayer", SalesPeriodPreset::yesterday},
                                                                {"7 días", SalesPeriodPreset::last7},
                                                                {"Este mes", SalesPeriodPreset::thisMonth},
                                                                {"Mes pasado", SalesPeriodPreset::lastMonth}};
  QList<QWidget*> all;
  for (const auto& [label, preset] : presets) {
    auto* chip = makeFilterChip(QString::fromUtf8(label), false, this);
    // Chosen again, the preset's days are worked out anew.
    connect(chip, &QPushButton::clicked, this, [this, p = preset] {
      scope_->setPreset(p);
      // Called by hand as well as through the scope's signal: the click can toggle the chip's own
      // check, and the check must follow the scope even if the preset was already set.
      render();
    });
    chips_.append(chip);
    all.append(chip);
  }
  custom_ = makeFilterChip(QStringLiteral("Personalizado"), false, this);
  // The icon is a pixmap with the theme's colour drawn into it, so a theme change has to draw it
  // again.
  const auto paintCustom = [chip = custom_] {
    chip->setIcon(lineIconPixmap(
        QStringLiteral(R"(<rect x="4" y="5" width="16" height="15" rx="2" fill="none" stroke="C" stroke-width="1.8"/><path d="M4 10h16M8 3v4M16 3v4" stroke="C" stroke-width="1.8"/>)"),
        AppTheme::of(chip).colors.onSurfaceVariant, 16, chip->devicePixelRatioF()));
  };
  paintCustom();
  redrawOnThemeChange(custom_, paintCustom);
  connect(custom_, &QPushButton::clicked, this, [this] {
    // Puts the check back to what the scope says before the dialog opens: the click alone chooses
    // no period, and a cancelled dialog changes nothing.
    render();
    pickRange();
  });
  all.append(custom_);
  chipBar_ = new FilterChipBar(all, nullptr, QMargins(16, 8, 0, 8), this);
  row->addWidget(chipBar_, 100);
  row->addSpacing(16);
  caption_ = mutedLabel(QString(), this, 9);
  caption_->setFont(tabularFont(caption_->font()));
  // Ignored keeps the length of the caption out of the width the row asks for; render() cuts the
  // text to the room there is.
  caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(caption_, 1);
  connect(scope_.get(), &NotifierBase::changed, this, [this] { render(); });
  render();
}

void SalesScopeBar::render() {
  const SalesPeriod& period = scope_->state().period;
  for (int i = 0; i < chips_.size(); ++i) chips_[i]->setChecked(static_cast<int>(period.preset) == i);
  const bool custom = period.preset == SalesPeriodPreset::custom;
  custom_->setChecked(custom);
  // Set before the chips are measured below, because a range shown as the chip's text changes
  // their natural width.
  custom_->setText(custom ? period.label() : QStringLiteral("Personalizado"));
  const QString caption = period.label() + QStringLiteral(" · comparado con ") + period.compareLabel();
  caption_->setToolTip(caption);
  // The chips take their natural width (their texts are styled by now); the caption the rest.
  if (auto* chips = chipBar_->scrollArea()->widget()) chipBar_->setMaximumWidth(chips->sizeHint().width() + 24);
  // The 32 px are the gap before the caption and the right margin, 16 each. At width 1000 with
  // chips of 560, the chip bar may take 584 and the caption gets 1000 - 584 - 32 = 384. A bar too
  // narrow gives 0 rather than a negative room.
  const int room = std::max(0, width() - chipBar_->maximumWidth() - 32);
  caption_->setText(caption_->fontMetrics().elidedText(caption, Qt::ElideRight, room));
  caption_->setVisible(width() >= 700);
}

void SalesScopeBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The caption's cut and its 700 px limit depend on the width, so they are worked out again.
  render();
}

// Both fields start from the scope's current period and accept days from 1 January 2020 to the
// scope's today. The picked days stay in the dialog until "Aplicar" hands them to the scope
// together.
void SalesScopeBar::pickRange() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(12);
  auto* title = reportLabel(QStringLiteral("Elige el período"), content, 14, QFont::Bold);
  column->addWidget(title);
  const QDate first(2020, 1, 1);
  const QDate today = scope_->today();
  auto* from = new DateField(scope_->state().period.from, first, today, content);
  from->setPickerTitle(QStringLiteral("Desde"));
  auto* to = new DateField(scope_->state().period.to, first, today, content);
  to->setPickerTitle(QStringLiteral("Hasta"));
  auto* fields = new QHBoxLayout;
  fields->addWidget(reportLabel(QStringLiteral("Desde"), content));
  fields->addWidget(from, 1);
  fields->addWidget(reportLabel(QStringLiteral("Hasta"), content));
  fields->addWidget(to, 1);
  column->addLayout(fields);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancelar"), content);
  cancel->setProperty("variant", QStringLiteral("text"));
  auto* apply = new QPushButton(QStringLiteral("Aplicar"), content);
  apply->setProperty("variant", QStringLiteral("filled"));
  buttons->addWidget(cancel);
  buttons->addWidget(apply);
  column->addLayout(buttons);
  auto* dialog = new AppDialog(this, content, 480);
  dialog->setObjectName(QStringLiteral("salesRangePicker"));
  connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->dismiss(); });
  connect(apply, &QPushButton::clicked, dialog, [this, dialog, from, to] {
    // The dates are read while the dialog and its fields are still there, before it is finished.
    scope_->setCustom(from->date(), to->date());
    dialog->finishWith(true);
  });
  dialog->present();
}

SalesStorePicker::SalesStorePicker(std::shared_ptr<SalesScopeNotifier> scope, std::shared_ptr<SessionNotifier> session,
                                   std::shared_ptr<StoreGrpcDatasource> stores, QWidget* parent)
    : QWidget(parent),
      scope_(std::move(scope)),
      session_(std::move(session)),
      storesSource_(std::move(stores)),
      stores_(std::make_shared<QList<StoreEntity>>()) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  button_ = new QToolButton(this);
  button_->setToolTip(QStringLiteral("Tienda"));
  button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button_->setPopupMode(QToolButton::InstantPopup);
  button_->setCursor(Qt::PointingHandCursor);
  button_->setMaximumWidth(220);
  paint(AppTheme::of(parent));
  redrawOnThemeChange(this, [this] { paint(AppTheme::of(this)); });
  row->addWidget(button_);
  hide();
  connect(scope_.get(), &NotifierBase::changed, this, [this] { render(); });
  connect(session_.get(), &NotifierBase::changed, this, [this] { fetch(); });
  // Runs once at the start without waiting for a session change; until an answer with two stores
  // or more comes, the picker stays hidden.
  fetch();
}

const QList<StoreEntity>& SalesStorePicker::stores() const { return *stores_; }

// An empty id means no single store is chosen. An id absent from the stores read so far also reads
// "Todas", which can happen while the list is empty.
QString SalesStorePicker::selectedName() const {
  const QString& id = scope_->state().storeId;
  if (id.isEmpty()) return QStringLiteral("Todas");
  for (const auto& s : *stores_)
    if (s.id == id) return s.name;
  return QStringLiteral("Todas");
}

// Border and padding add up to 5 px vertically and 11 px horizontally in both states (1 + 4 and 1
// + 10, or 2 + 3 and 2 + 9), so focus does not resize the button.
void SalesStorePicker::paint(const AppTheme& theme) {
  // Its own border would hide the kit's focus ring: the ring takes the border's place.
  button_->setStyleSheet(QStringLiteral("QToolButton{border:1px solid %1;border-radius:16px;padding:4px 10px;}"
                                        "QToolButton:focus{border:2px solid %2;padding:3px 9px;}")
                             .arg(theme.colors.outline.name(), theme.focusRing().name()));
  button_->setIcon(lineIconPixmap(
      QStringLiteral(R"(<path d="M4 10l1.5-5h13L20 10M4 10v9h16v-9M4 10h16M10 19v-5h4v5" fill="none" stroke="C" stroke-width="1.8"/>)"),
      theme.colors.onSurfaceVariant, 16, devicePixelRatioF()));
}

// Empties the list first, which hides the picker, so stores of the previous session are not
// offered while the new ones load. Without an organisation or a source it stops there.
void SalesStorePicker::fetch() {
  const int generation = ++generation_;
  stores_->clear();
  render();
  const auto org = sessionOrgId(*session_);
  if (!org || org->isEmpty() || !storesSource_) return;
  onUi(
      storesSource_->getStoresByOrg(), this,
      [this, generation](const QList<StoreEntity>& stores) {
        // A later fetch has raised generation_, so this answer is for an older session: if fetch 1
        // answers after fetch 2 began, 1 != 2 and it is dropped.
        if (generation != generation_) return;
        *stores_ = stores;
        render();
      },
      // A failed list hides the picker; the scope keeps its store.
      [](const Failure&) {});
}

void SalesStorePicker::render() {
  setVisible(stores_->size() >= 2);
  button_->setText(serverChoice(selectedName()) + QStringLiteral("  ▾"));
  // The menu is made once and kept; render() runs on every scope change and would otherwise stack
  // up menus under the button.
  if (button_->menu()) return;
  // The stores are listed when the menu opens, from those read then: an item per store
  // built with every answer held the page as long as the answer was.
  auto* menu = new QMenu(button_);
  connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillMenu(menu); });
  button_->setMenu(menu);
}

// Starts from an empty menu each time it opens, or the items of the last opening would be listed
// twice.
void SalesStorePicker::fillMenu(QMenu* menu) {
  menu->clear();
  const auto add = [this, menu](const QString& label, const QString& id) {
    // The id is copied into the action, so the choice still holds if the list is replaced while
    // the menu is open.
    menu->addAction(label, this, [this, id] { scope_->setStore(id); });
  };
  add(QStringLiteral("Todas las tiendas"), QString());
  // With 60 stores, 50 are listed and a disabled last line counts the other 10.
  const qsizetype listed = std::min(stores_->size(), kMostStoresListed);
  for (qsizetype i = 0; i < listed; ++i) add(serverChoice(stores_->at(i).name), stores_->at(i).id);
  if (const qsizetype more = stores_->size() - listed; more > 0)
    menu->addAction(QStringLiteral("y ") + countText(more, QStringLiteral("tienda más"), QStringLiteral("tiendas más")))
        ->setEnabled(false);
}

namespace {

// The two route functions keep a reference to the router, so it must outlive every copy of these
// dependencies, including those held by the tabs.
ReportTabDeps depsFrom(Scope& scope, AppRouter& router) {
  ReportTabDeps deps;
  deps.reports = scope.read(reportGrpcDatasourceProvider);
  deps.scope = scope.read(salesScopeProvider);
  deps.session = scope.read(sessionProvider);
  deps.clock = scope.read(clockProvider);
  deps.paymentKinds = scope.read(paymentKindsProvider);
  deps.push = [&router](const QString& route) { router.push(route); };
  deps.leadsTo = [&router](const QString& route) { return router.leadsTo(route); };
  return deps;
}

}  // namespace

SalesPage::SalesPage(Scope& scope, AppRouter& router, QWidget* parent)
    : SalesPage(depsFrom(scope, router), router, scope.read(storeGrpcProvider), parent) {}

SalesPage::SalesPage(ReportTabDeps deps, AppRouter& router, std::shared_ptr<StoreGrpcDatasource> stores,
                     QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  picker_ = new SalesStorePicker(deps_.scope, deps_.session, std::move(stores));
  refresh_ = refreshAction(this, [this] { refresh(); });
  auto* spacer = new QWidget;
  spacer->setFixedWidth(8);

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  scopeBar_ = new SalesScopeBar(deps_.scope, body);
  column->addWidget(scopeBar_);
  tabs_ = new SalesTabBar(body);
  column->addWidget(tabs_);
  body_ = new QVBoxLayout;
  body_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(body_, 1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new SalesModuleScaffold(router, SalesTab::reportes, body, {picker_, spacer, refresh_}, this));
  // The bar added its tabs before this connection, so their first selection sent nothing here;
  // showTab(0) below builds the first page.
  connect(tabs_, &QTabBar::currentChanged, this, &SalesPage::showTab);
  showTab(0);
}

ReportTab* SalesPage::makeTab(int index) {
  switch (index) {
    case 0: {
      auto* summary = new SalesSummaryTab(deps_, this);
      // Goes through the tab bar rather than makeTab, so the selected tab and the page change
      // together; 2 is "Ranking".
      summary->onSeeAll = [this] { tabs_->setCurrentIndex(2); };
      return summary;
    }
    case 1: return new SalesListTab(deps_, this);
    case 2: return new TopProductsTab(deps_, this);
    default: return new CashSessionsTab(deps_, this);
  }
}

void SalesPage::showTab(int index) {
  // Keeps the bar and the page in step when called from code: the bar is moved first, and its
  // signal calls this again with equal indexes. An index the bar does not have is ignored there,
  // and the page stays.
  if (tabs_->currentIndex() != index) {
    tabs_->setCurrentIndex(index);  // comes back here
    return;
  }
  if (current_) {
    body_->removeWidget(current_);
    current_->deleteLater();
  }
  current_ = makeTab(index);
  body_->addWidget(current_, 1);
}

void SalesPage::refresh() {
  if (current_) current_->refresh();
}

}  // namespace morvia
