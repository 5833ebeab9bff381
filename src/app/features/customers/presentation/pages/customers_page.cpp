/*
 * Shows the customer list and turns each search, filter or refresh into a request to the shared
 * list notifier. Nothing here touches the cards directly: the notifier stores the answer, its
 * changed signal runs render, and render reads the state and switches the body between loading,
 * failure, empty and loaded. The chosen filter lives in one string that both the chips and the
 * requests read, so it has to be set before a request is made. A closing form dialog feeds back
 * into the same path by asking for the list again.
 */
#include "features/customers/presentation/pages/customers_page.h"
#include "core/utils/number_text.h"

#include "core/theme/app_theme.h"
#include "core/widgets/focus_rules.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/server_text.h"
#include "core/widgets/app_shell/app_shell_page_bar.h"
#include "core/widgets/list_state_view.h"
#include "core/widgets/overlays.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/small_views.h"
#include "features/customers/presentation/providers/customer_list_notifier.h"
#include "features/customers/presentation/widgets/customer_card.h"
#include "features/customers/presentation/widgets/customer_icons.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// Each pair is the filter value and its chip label. setFilter matches chips to these rows by
// index, so the chips must be created in this order.
const char* const kFilters[][2] = {{"all", "Ambos"}, {"person", "Personas"}, {"company", "Empresas"}};
}  // namespace

CustomersPage::CustomersPage(Scope& scope, AppRouter& router, QWidget* parent)
    : QWidget(parent),
      router_(&router),
      list_(scope.read(customerListNotifierProvider)),
      formDeps_(CustomerFormDeps::from(scope)) {
  setObjectName(QStringLiteral("CustomersPage"));
  // The search field waits for a click: the page itself holds the first focus.
  holdsKeyboardWithoutStop(this);
  setFocus();
  outer_ = new QVBoxLayout(this);
  outer_->setContentsMargins(0, 0, 0, 0);
  outer_->setSpacing(0);

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(4);
  search_ = new SearchTextField(QStringLiteral("Buscar por nombre o RUT…"), /*autofocus=*/false, content);
  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(16, 0, 16, 0);
  searchRow->addWidget(search_);
  column->addLayout(searchRow);
  connect(search_, &SearchTextField::changed, this,
          [this](const QString& text) { list_->fetch(text, clientTypeOrNull()); });

  QList<QWidget*> chipWidgets;
  for (const auto& f : kFilters) {
    QPushButton* chip = makeFilterChip(QString::fromUtf8(f[1]), filter_ == QLatin1String(f[0]));
    const QString value = QString::fromLatin1(f[0]);
    // setFilter goes first because clientTypeOrNull reads the filter it stores.
    connect(chip, &QPushButton::clicked, this, [this, value] {
      setFilter(value);
      list_->fetch(search_->text(), clientTypeOrNull());
    });
    chips_ << chip;
    chipWidgets << chip;
  }
  column->addWidget(new FilterChipBar(chipWidgets, nullptr, QMargins(16, 8, 16, 0), content));
  count_ = new QLabel(content);
  count_->setProperty("muted", true);
  count_->setContentsMargins(20, 4, 20, 4);
  column->addWidget(count_);

  listArea_ = new PagedRowList;
  listArea_->widget()->setObjectName(QStringLiteral("AppScaffold"));
  body_ = new ListStateView(listArea_, QString(), [this] { reload(); }, content);
  column->addWidget(body_, 1);

  outer_->addWidget(new QWidget(this));  // the page bar's place, filled by placePrimaryAction
  outer_->addWidget(new DesktopConstrained(content, DesktopConstrained::kMaxWidth, this), 1);
  bindRefreshKeys(this, [this] { refreshWithCurrentSearch(); });
  placePrimaryAction();

  // The notifier is shared through the scope and can outlive the page; with the page as receiver,
  // Qt drops this connection when the page is destroyed.
  connect(list_.get(), &NotifierBase::changed, this, &CustomersPage::render);
  render();
  // The first request waits for the event loop, so the constructor has finished by then; if the
  // page is destroyed earlier, the timer calls nothing.
  QTimer::singleShot(0, this, &CustomersPage::reload);
}

void CustomersPage::clearSearchAndFilters() {
  {
    // Without the blocker, clearing the field could run the changed handler and send a request
    // that still carries the old filter. The inner scope lifts the block before the single request
    // below.
    const QSignalBlocker quiet(search_);
    search_->clear();
  }
  setFilter(QStringLiteral("all"));
  list_->fetch(QString(), std::nullopt);
}

void CustomersPage::placePrimaryAction() {
  const bool desktop = ListPrimaryAction::isDesktop(this);
  // An empty desktop_ differs from both true and false, so the first call always places the
  // action; later calls, one per resize, do work only when the layout kind flips.
  if (desktop_ == desktop) return;
  desktop_ = desktop;
  const ListPrimaryAction action{QStringLiteral("Nuevo cliente"), [this] { openFormFor(std::nullopt); }};
  action.placePageBar(*router_, QStringLiteral("Clientes"), outer_, fab_, this,
                      {new RefreshButton([this] { refreshWithCurrentSearch(); })});
  // The list's bottom padding is worked out in render from the current layout, so a flip needs a
  // new render. The check skips it until the list exists.
  if (listArea_) render();
}

void CustomersPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placePrimaryAction();
}

void CustomersPage::setFilter(const QString& filter) {
  filter_ = filter;
  // Every chip is set again from the stored value, so exactly one matches, even after a click on
  // the chip already chosen.
  for (int i = 0; i < chips_.size(); ++i) chips_[i]->setChecked(filter_ == QLatin1String(kFilters[i][0]));
}

std::optional<QString> CustomersPage::clientTypeOrNull() const {
  // "all" is a value of the chips only; requests express it as no type, while "person" and
  // "company" pass through unchanged.
  if (filter_ == QLatin1String("all")) return std::nullopt;
  return filter_;
}

void CustomersPage::reload() { list_->load(clientTypeOrNull()); }

void CustomersPage::refreshWithCurrentSearch() {
  const CustomerListState& s = list_->state();
  // The search text comes from the last loaded answer, not from the field; in the loading and
  // failure states it is empty. The conditional yields a copy, so the argument stays valid while
  // the notifier replaces its state.
  list_->fetch(s.kind == CustomerListState::Kind::loaded ? s.search : QString(), clientTypeOrNull());
}

QList<CustomerCard*> CustomersPage::cards() const {
  // Cards are found by parentage, which works because render creates each one as a child of the
  // rows widget.
  return listArea_->rowsWidget()->findChildren<CustomerCard*>();
}

void CustomersPage::render() {
  const CustomerListState& s = list_->state();
  const bool loaded = s.kind == CustomerListState::Kind::loaded;
  count_->setVisible(loaded);
  if (loaded) count_->setText(countText(s.total, QStringLiteral("cliente"), QStringLiteral("clientes")));
  switch (s.kind) {
    case CustomerListState::Kind::loading: body_->showLoading(); return;
    case CustomerListState::Kind::failure:
      body_->showFailure(ListStateMessage{stateIcon(customerIconPixmap, CustomerIcon::cloudOff), {}, s.message, {}, {}, {}});
      return;
    case CustomerListState::Kind::loaded: break;
  }
  if (s.customers.isEmpty()) {
    // Judged by the query that was answered, not by the controls: no text with type "company"
    // counts as narrowed and offers the reset, while no text and no type means there are no
    // customers yet.
    const bool narrowed = !s.search.isEmpty() || s.clientType.has_value();
    if (narrowed)
      body_->showEmpty(ListStateMessage{stateIcon(customerIconPixmap, CustomerIcon::searchOff), {},
                                        QStringLiteral("Sin resultados para esta búsqueda o filtro."), {},
                                        QStringLiteral("Limpiar búsqueda y filtros"), [this] { clearSearchAndFilters(); }});
    else
      body_->showEmpty(ListStateMessage{stateIcon(customerIconPixmap, CustomerIcon::people), {},
                                        QStringLiteral("Aún no hay clientes.\nCrea el primero."), {}, {}, {}});
    return;
  }
  // The same query answered again (a refresh, a save, a resize) keeps the list's place.
  const bool samePlace = shown() == Shown::loaded && shownQuery_ == std::pair(s.search, s.clientType);
  // Stored only after the comparison above, which needs the previous query. "ana" with "company"
  // answered twice in a row keeps the place; changing to "person", or passing through a loading,
  // failure or empty view, does not.
  shownQuery_ = std::pair(s.search, s.clientType);
  listArea_->column()->setContentsMargins(16, 8, 16, ListPrimaryAction::listBottomPadding(this));
  // The row builder holds its own copy of the customers, so it stays usable after the notifier's
  // state has changed.
  listArea_->setRows(
      static_cast<int>(s.customers.size()),
      [this, customers = s.customers](int i) -> QWidget* {
        const CustomerEntity& customer = customers.at(i);
        auto* card = new CustomerCard(customer, listArea_->rowsWidget());
        // The handler copies the customer, since the reference it is taken from belongs to the
        // builder's list.
        connect(card, &CustomerCard::clicked, this, [this, customer] { openFormFor(customer); });
        return card;
      },
      samePlace);
  body_->showLoaded();
}


void CustomersPage::openFormFor(const std::optional<CustomerEntity>& customer) {
  auto* form = new CustomerFormPage(formDeps_, formDeps_.newNotifier(), customer, /*standalone=*/true);
  applyThemeTo(form, AppTheme::dialogPage(this));
  auto* dialog = new AppDialog(this, form, 620);
  // A guarded pointer: it turns null by itself once the form is destroyed, so openForm never
  // returns a dangling one.
  form_ = form;
  // Only a standalone form emits closeRequested, which is why the form is created with that flag.
  connect(form, &CustomerFormPage::closeRequested, dialog, &ModalOverlay::dismiss);
  // Closed in any way, saved or not: the list is asked again while this page is shown.
  connect(dialog, &ModalOverlay::closedWith, this, &CustomersPage::refreshWithCurrentSearch);
  dialog->present();
}

}  // namespace morvia
