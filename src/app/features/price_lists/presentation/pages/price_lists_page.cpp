#include "features/price_lists/presentation/pages/price_lists_page.h"

#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/list_state_view.h"
#include "core/widgets/page_skeleton.h"
#include "core/widgets/small_views.h"
#include "features/price_lists/domain/price_list_texts.h"
#include "features/price_lists/presentation/widgets/price_widgets_support.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <functional>

namespace morvia {

namespace {

// A card of the overview; tappable when it has an action.
class PriceCard : public QFrame {
 public:
  PriceCard(const QString& objectName, std::function<void()> onTap, QWidget* parent)
      : QFrame(parent), onTap_(std::move(onTap)) {
    setObjectName(objectName);
    setProperty("card", true);
    if (onTap_) setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onTap_();
    QFrame::mouseReleaseEvent(event);
  }

 private:
  std::function<void()> onTap_;
};

QLabel* line(QWidget* parent, const QString& text, const TextStyle& style, PriceTone tone, const char* name) {
  auto* l = priceLabel(text, style, parent);
  l->setObjectName(QString::fromLatin1(name));
  setPriceTone(l, tone);
  return l;
}

}  // namespace

PriceListsPage::PriceListsPage(Scope& scope, AppRouter& router, QWidget* parent)
    : QWidget(parent), router_(router), lists_(scope.read(priceListsProvider)), stores_(scope.read(orgStoresProvider)) {
  setObjectName(QStringLiteral("PriceListsPage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The primary action sits in the bar on a desktop-sized window and floats otherwise;
  // both exist and the window's width picks one (the page is built before it is sized).
  const ListPrimaryAction primary{QStringLiteral("Nueva lista"), [this] { open(); }};
  barAction_ = new QPushButton(primary.label, this);
  barAction_->setObjectName(QStringLiteral("NewListButton"));
  barAction_->setProperty("variant", QStringLiteral("filled"));
  const auto paintBarAction = [button = barAction_] {
    button->setIcon(appIcon(AppIcon::add, AppTheme::of(button).colors.onPrimary, 20));
  };
  paintBarAction();
  redrawOnThemeChange(barAction_, paintBarAction);
  barAction_->setAutoDefault(false);
  barAction_->setCursor(Qt::PointingHandCursor);
  connect(barAction_, &QPushButton::clicked, this, [this] { open(); });
  fab_ = primary.fab(this);

  content_ = new QWidget;
  cards_ = new QVBoxLayout(content_);
  cards_->setContentsMargins(16, 12, 16, 16);
  cards_->setSpacing(12);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(new DesktopConstrained(content_));
  // No list is not an empty page: the general price card stays, with a hint under it.
  body_ = new ListStateView(scroll, QString(), [this] { retry(); });
  column->addWidget(new PageSkeleton(router, QStringLiteral("Precios"), body_, {barAction_}, 0, this), 1);

  connect(lists_.get(), &NotifierBase::changed, this, &PriceListsPage::render);
  connect(stores_.get(), &NotifierBase::changed, this, &PriceListsPage::render);
  render();
}

void PriceListsPage::retry() {
  stores_->reload();
  lists_->reload();
}

void PriceListsPage::open(const QString& listId) {
  const int depth = static_cast<int>(router_.state().stack.size());
  router_.push(listId.isEmpty() ? QStringLiteral("/catalog/prices/new") : QStringLiteral("/catalog/prices/") + listId);
  watchReturn(depth);
}

void PriceListsPage::watchReturn(int depth) {
  disconnect(returnWatch_);
  returnWatch_ = connect(&router_, &NotifierBase::changed, this, [this, depth] {
    if (router_.state().stack.size() > depth) return;
    disconnect(returnWatch_);
    lists_->reload();
  });
}

void PriceListsPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool desktop = ListPrimaryAction::isDesktop(this);
  barAction_->setVisible(desktop);
  if (fab_) fab_->setVisible(!desktop);
  if (cards_) {
    auto m = cards_->contentsMargins();
    m.setBottom(ListPrimaryAction::listBottomPadding(this));
    cards_->setContentsMargins(m);
  }
}

void PriceListsPage::render() {
  const auto& lists = lists_->state();
  const auto& stores = stores_->state();
  if (lists.hasError() || stores.hasError()) {
    body_->showFailure(ListStateMessage{{}, QStringLiteral("No se pudieron cargar las listas de precios."),
                                        (lists.hasError() ? lists.error() : stores.error()).message(), {}, {}, {}});
    return;
  }
  if (!lists.hasValue() || !stores.hasValue()) {
    body_->showLoading();
    return;
  }
  while (auto* item = cards_->takeAt(0)) {
    if (auto* w = item->widget()) w->deleteLater();
    delete item;
  }
  const QList<PriceListEntity>& all = lists.value();
  const QList<StoreEntity>& orgStores = stores.value();

  auto* general = new PriceCard(QStringLiteral("GeneralPriceCard"), nullptr, content_);
  auto* generalColumn = new QVBoxLayout(general);
  generalColumn->setContentsMargins(20, 16, 20, 16);
  generalColumn->setSpacing(4);
  generalColumn->addWidget(line(general, QStringLiteral("Precio general"), AppTextStyles::headerTitle(), PriceTone::normal, "CardTitle"));
  generalColumn->addWidget(line(general, generalPriceStoresLine(all, orgStores), AppTextStyles::bodyMedium(),
                                PriceTone::normal, "CardStores"));
  auto* note = line(general,
                    QStringLiteral("Es el precio de cada producto en el Catálogo. Una lista solo guarda los productos que cambian."),
                    AppTextStyles::productSub(), PriceTone::muted, "CardNote");
  note->setWordWrap(true);
  generalColumn->addWidget(note);
  cards_->addWidget(general);

  if (all.isEmpty()) {
    auto* hint = new QWidget(content_);
    hint->setObjectName(QStringLiteral("EmptyHint"));
    auto* hintColumn = new QVBoxLayout(hint);
    hintColumn->setContentsMargins(24, 32, 24, 0);
    auto* title = line(hint, QStringLiteral("Sin listas de precios"), AppTextStyles::headerTitle(), PriceTone::normal, "HintTitle");
    title->setAlignment(Qt::AlignCenter);
    hintColumn->addWidget(title);
    auto* text = line(hint,
                      QStringLiteral("Crea una lista cuando una sucursal tenga que cobrar distinto: solo agregas los "
                                     "productos que cambian."),
                      AppTextStyles::bodyMedium(), PriceTone::muted, "HintText");
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    hintColumn->addWidget(text);
    cards_->addWidget(hint);
  }
  for (const auto& list : all) {
    const QString id = list.id;
    auto* card = new PriceCard(QStringLiteral("PriceListCard"), [this, id] { open(id); }, content_);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(20, 16, 16, 16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = line(card, QString(), AppTextStyles::headerTitle(), PriceTone::normal, "CardTitle");
    title->setText(title->fontMetrics().elidedText(list.name, Qt::ElideRight, 900));
    title->setToolTip(list.name);
    texts->addWidget(title);
    texts->addWidget(line(card, ownPricesLine(list.entryCount, list.includeTax), AppTextStyles::bodyMedium(),
                          PriceTone::muted, "CardCount"));
    const auto storesLine = listStoresLine(list, orgStores);
    auto* storesLabel = line(card, storesLine.value_or(QString::fromUtf8(kListWithoutStores)), AppTextStyles::productSub(),
                             storesLine ? PriceTone::normal : PriceTone::error, "CardStores");
    storesLabel->setWordWrap(true);
    storesLabel->setMaximumHeight(2 * storesLabel->fontMetrics().lineSpacing() + 2);
    texts->addWidget(storesLabel);
    row->addLayout(texts, 1);
    row->addWidget(line(card, QStringLiteral("›"), AppTextStyles::headerTitle().withSize(24), PriceTone::muted, "Chevron"));
    cards_->addWidget(card);
  }
  cards_->addStretch(1);
  body_->showLoaded();
}

}  // namespace morvia
