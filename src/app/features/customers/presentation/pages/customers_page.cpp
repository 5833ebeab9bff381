#include "features/customers/presentation/pages/customers_page.h"

#include "core/theme/app_theme.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/server_text.h"
#include "core/widgets/app_shell/app_shell_page_bar.h"
#include "core/widgets/busy_indicator.h"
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
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {
enum BodyIndex { kLoadingBody, kMessageBody, kListBody };

void setVariant(QPushButton* button, const char* variant) {
  button->setProperty("variant", QString::fromLatin1(variant));
  button->style()->unpolish(button);
  button->style()->polish(button);
}
const char* const kFilters[][2] = {{"all", "Ambos"}, {"person", "Personas"}, {"company", "Empresas"}};
}  // namespace

CustomersPage::CustomersPage(Scope& scope, AppRouter& router, QWidget* parent)
    : QWidget(parent),
      router_(&router),
      list_(scope.read(customerListNotifierProvider)),
      formDeps_(CustomerFormDeps::from(scope)) {
  setObjectName(QStringLiteral("CustomersPage"));
  // The search field waits for a click: the page itself holds the first focus.
  setFocusPolicy(Qt::StrongFocus);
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

  body_ = new QStackedWidget(content);
  auto* loading = new QWidget;
  auto* loadingLayout = new QVBoxLayout(loading);
  loadingLayout->addWidget(new BusyIndicator(40, 4, loading), 0, Qt::AlignCenter);
  body_->insertWidget(kLoadingBody, loading);
  body_->insertWidget(kMessageBody, buildMessage());
  listArea_ = new PagedRowList;
  listArea_->widget()->setObjectName(QStringLiteral("AppScaffold"));
  body_->insertWidget(kListBody, listArea_);
  column->addWidget(body_, 1);

  outer_->addWidget(new QWidget(this));  // the page bar's place, filled by placePrimaryAction
  outer_->addWidget(new DesktopConstrained(content, DesktopConstrained::kMaxWidth, this), 1);
  bindRefreshKeys(this, [this] { refreshWithCurrentSearch(); });
  placePrimaryAction();

  connect(list_.get(), &NotifierBase::changed, this, &CustomersPage::render);
  render();
  QTimer::singleShot(0, this, &CustomersPage::reload);
}

QWidget* CustomersPage::buildMessage() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(32, 32, 32, 32);
  column->addStretch(1);
  messageIcon_ = new QLabel(box);
  messageIcon_->setAlignment(Qt::AlignCenter);
  messageText_ = new QLabel(box);
  messageText_->setAlignment(Qt::AlignCenter);
  messageText_->setWordWrap(true);
  messageText_->setTextFormat(Qt::PlainText);
  messageText_->setProperty("muted", true);
  messageButton_ = new QPushButton(box);
  messageButton_->setCursor(Qt::PointingHandCursor);
  connect(messageButton_, &QPushButton::clicked, this, [this] {
    if (shown_ == Shown::failure) {
      reload();
      return;
    }
    // "Limpiar búsqueda y filtros"
    {
      const QSignalBlocker quiet(search_);
      search_->clear();
    }
    setFilter(QStringLiteral("all"));
    list_->fetch(QString(), std::nullopt);
  });
  column->addWidget(messageIcon_);
  column->addSpacing(8);
  // Across the whole column, centred by its own alignment: a label placed at its size hint
  // gets one line's height and cuts a wrapped message.
  column->addWidget(messageText_);
  column->addSpacing(8);
  column->addWidget(messageButton_, 0, Qt::AlignHCenter);
  column->addStretch(2);
  return box;
}

void CustomersPage::placePrimaryAction() {
  const bool desktop = ListPrimaryAction::isDesktop(this);
  if (desktop_ == desktop) return;
  desktop_ = desktop;
  const ListPrimaryAction action{QStringLiteral("Nuevo cliente"), [this] { openFormFor(std::nullopt); }};
  action.placePageBar(*router_, QStringLiteral("Clientes"), outer_, fab_, this,
                      {new RefreshButton([this] { refreshWithCurrentSearch(); })});
  if (listArea_) render();
}

void CustomersPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placePrimaryAction();
}

void CustomersPage::setFilter(const QString& filter) {
  filter_ = filter;
  for (int i = 0; i < chips_.size(); ++i) chips_[i]->setChecked(filter_ == QLatin1String(kFilters[i][0]));
}

std::optional<QString> CustomersPage::clientTypeOrNull() const {
  if (filter_ == QLatin1String("all")) return std::nullopt;
  return filter_;
}

void CustomersPage::reload() { list_->load(clientTypeOrNull()); }

void CustomersPage::refreshWithCurrentSearch() {
  const CustomerListState& s = list_->state();
  list_->fetch(s.kind == CustomerListState::Kind::loaded ? s.search : QString(), clientTypeOrNull());
}

QList<CustomerCard*> CustomersPage::cards() const {
  return listArea_->rowsWidget()->findChildren<CustomerCard*>();
}

void CustomersPage::render() {
  const CustomerListState& s = list_->state();
  const AppTheme theme = AppTheme::of(this);
  const QColor iconColor = theme.colors.onSurfaceVariant;
  const bool loaded = s.kind == CustomerListState::Kind::loaded;
  count_->setVisible(loaded);
  if (loaded) count_->setText(QString::number(s.total) + QStringLiteral(" clientes"));
  switch (s.kind) {
    case CustomerListState::Kind::loading:
      shown_ = Shown::loading;
      body_->setCurrentIndex(kLoadingBody);
      return;
    case CustomerListState::Kind::failure:
      shown_ = Shown::failure;
      messageIcon_->setPixmap(customerIconPixmap(CustomerIcon::cloudOff, iconColor, 48, devicePixelRatioF()));
      messageText_->setText(serverText(s.message, kServerNoteLimit));
      messageButton_->setText(QStringLiteral("Reintentar"));
      setVariant(messageButton_, "outlined");
      messageButton_->show();
      body_->setCurrentIndex(kMessageBody);
      return;
    case CustomerListState::Kind::loaded: break;
  }
  if (s.customers.isEmpty()) {
    shown_ = Shown::empty;
    const bool narrowed = !s.search.isEmpty() || s.clientType.has_value();
    messageIcon_->setPixmap(customerIconPixmap(narrowed ? CustomerIcon::searchOff : CustomerIcon::people, iconColor, 48,
                                               devicePixelRatioF()));
    messageText_->setText(narrowed ? QStringLiteral("Sin resultados para esta búsqueda o filtro.")
                                   : QStringLiteral("Aún no hay clientes.\nCrea el primero."));
    messageButton_->setText(QStringLiteral("Limpiar búsqueda y filtros"));
    setVariant(messageButton_, "text");
    messageButton_->setVisible(narrowed);
    body_->setCurrentIndex(kMessageBody);
    return;
  }
  // The same query answered again (a refresh, a save, a resize) keeps the list's place.
  const bool samePlace = shown_ == Shown::list && shownQuery_ == std::pair(s.search, s.clientType);
  shownQuery_ = std::pair(s.search, s.clientType);
  shown_ = Shown::list;
  listArea_->column()->setContentsMargins(16, 8, 16, ListPrimaryAction::listBottomPadding(this));
  listArea_->setRows(
      static_cast<int>(s.customers.size()),
      [this, customers = s.customers](int i) -> QWidget* {
        const CustomerEntity& customer = customers.at(i);
        auto* card = new CustomerCard(customer, listArea_->rowsWidget());
        connect(card, &CustomerCard::clicked, this, [this, customer] { openFormFor(customer); });
        return card;
      },
      samePlace);
  body_->setCurrentIndex(kListBody);
}

void CustomersPage::openFormFor(const std::optional<CustomerEntity>& customer) {
  auto* form = new CustomerFormPage(formDeps_, formDeps_.newNotifier(), customer, /*standalone=*/true);
  applyThemeTo(form, AppTheme::dialogPage(this));
  auto* dialog = new AppDialog(this, form, 620);
  form_ = form;
  connect(form, &CustomerFormPage::closeRequested, dialog, &ModalOverlay::dismiss);
  // Closed in any way, saved or not: the list is asked again while this page is shown.
  connect(dialog, &ModalOverlay::closedWith, this, &CustomersPage::refreshWithCurrentSearch);
  dialog->present();
}

}  // namespace morvia
