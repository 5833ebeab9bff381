/*
 * Draws the home from three sources: the dashboard's load state, the permissions and the
 * developer-tools unlock. A change in one of them runs render(), which discards the content
 * between the pending-documents strip and the footer and builds the skeleton, the error body or
 * the dashboard in its place. The card lists, header texts and retry button describe the current
 * content, so they are reset along with it. Each redraw ends by deciding whether the first card
 * takes the keyboard, and so does each showing of the page, one event-loop turn later.
 */
#include "features/home/presentation/pages/home_page.h"

#include "core/widgets/server_text.h"
#include "core/permissions/module_permissions_provider.h"
#include "core/providers/core_providers.h"
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_footer.h"
#include "core/widgets/app_shell/shell_icons.h"
#include "core/widgets/modal_overlay.h"
#include "domain/lookup_sources.h"
#include "core/widgets/product_image.h"
#include "core/widgets/small_views.h"
#include "features/home/presentation/providers/dev_tools_unlocked_provider.h"
#include "features/home/presentation/providers/home_dashboard_provider.h"
#include "features/home/presentation/widgets/active_store_label.h"
#include "features/home/presentation/widgets/dashboard_skeleton.h"
#include "features/home/presentation/widgets/module_card.h"
#include "features/home/presentation/widgets/pending_documents_notice.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {
constexpr int kMaxContentWidth = 1100;
constexpr int kPagePadding = 24;

// A column that keeps its content at most 1100 wide, centred.
class CappedColumn : public QWidget {
 public:
  explicit CappedColumn(QWidget* parent = nullptr) : QWidget(parent) {
    layout_ = new QVBoxLayout(this);
    layout_->setSpacing(12);
    applyMargins();
  }
  QVBoxLayout* column() const { return layout_; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    // The side margins depend on the width, so they are worked out again on each resize.
    applyMargins();
    QWidget::resizeEvent(event);
  }

 private:
  void applyMargins() {
    // At 1500 wide each side gets (1500 - 1100) / 2 = 200. Below 1148 the fixed 24 wins: at 1000
    // the content is 952 wide.
    const int side = std::max(kPagePadding, (width() - kMaxContentWidth) / 2);
    layout_->setContentsMargins(side, kPagePadding, side, kPagePadding);
  }
  QVBoxLayout* layout_;
};

// The full-width strip of a failed load: a warning, the message and "Reintentar".
class ErrorStrip : public QWidget {
 public:
  explicit ErrorStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("HomeErrorStrip"));
    const AppTheme theme = AppTheme::of(parent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPagePadding, 10, kPagePadding - 8, 10);
    row->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setPixmap(shellIconPixmap(QStringLiteral("warning"), theme.colors.onErrorContainer, 22, devicePixelRatioF()));
    row->addWidget(icon);
    text_ = new QLabel(QStringLiteral("Error al cargar datos."), this);
    text_->setTextFormat(Qt::PlainText);
    text_->setObjectName(QStringLiteral("HomeErrorText"));
    applyTextStyle(text_, AppTextStyles::bodyMedium().withColor(theme.colors.onErrorContainer));
    row->addWidget(text_, 1);
    retry_ = new QPushButton(QStringLiteral("Reintentar"), this);
    retry_->setObjectName(QStringLiteral("HomeRetryButton"));
    retry_->setProperty("variant", QStringLiteral("text"));
    retry_->setAutoDefault(false);
    retry_->setCursor(Qt::PointingHandCursor);
    row->addWidget(retry_);
  }
  QPushButton* retry() const { return retry_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The background colour is looked up at each paint, while the icon and text keep the colours
    // they got at construction.
    p.fillRect(rect(), AppTheme::of(this).colors.errorContainer);
  }

 private:
  QLabel* text_ = nullptr;
  QPushButton* retry_ = nullptr;
};

}  // namespace

// The dashboard notifier is made here, one per page, while the permissions and developer-tools
// notifiers are read from the scope. The footer has to be in the column before the first render(),
// which places the content by the footer's index.
HomePage::HomePage(Scope& scope, AppRouter& router, QWidget* parent)
    : QWidget(parent),
      images_(scope.read(productImageSourceProvider)),
      router_(router),
      clock_(scope.read(clockProvider)),
      dashboard_(std::make_shared<HomeDashboardNotifier>(scope.read(homeDashboardInputsProvider))),
      permissions_(scope.read(modulePermissionsProvider)),
      devTools_(scope.read(devToolsUnlockedProvider)) {
  setObjectName(QStringLiteral("HomePage"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  // Documents left pending (by an earlier run too) are said where the day begins; the
  // selling screen is where they are retried.
  std::function<void()> toSellingScreen;
  // Stays an empty function when the router does not lead to "/pos", so the strip is given no way
  // there.
  if (router_.leadsTo(QStringLiteral("/pos"))) toSellingScreen = [this] { router_.push(QStringLiteral("/pos")); };
  pendingDocuments_ = new PendingDocumentsNotice(scope, std::move(toSellingScreen), this);
  column_->addWidget(pendingDocuments_);
  footer_ = new AppFooter(scope, this);
  column_->addWidget(footer_);
  for (NotifierBase* source : {static_cast<NotifierBase*>(dashboard_.get()), static_cast<NotifierBase*>(permissions_.get()),
                               static_cast<NotifierBase*>(devTools_.get())})
    connect(source, &NotifierBase::changed, this, &HomePage::render);
  // The connections report later changes only; this call draws the state as it is now.
  render();
}

// An error is tested before data, so a state that has both shows the error body. Apart from a
// skeleton that stays a skeleton, each change rebuilds the content, even when the kind shown is
// the same: that is how new permissions reach the cards.
void HomePage::render() {
  const HomeDashboardState& state = dashboard_->state();
  Shown next = Shown::skeleton;
  if (state.hasError())
    next = Shown::error;
  else if (state.kind() == HomeDashboardState::Kind::Data)
    next = Shown::dashboard;
  // The skeleton keeps pulsing across changes that leave the page loading.
  if (content_ && next == Shown::skeleton && shown_ == Shown::skeleton) return;

  // The old content leaves the layout at once but is deleted later, since a change may arrive
  // while a control inside it, such as "Reintentar", is still handling its click.
  if (content_) {
    column_->removeWidget(content_);
    content_->deleteLater();
  }
  // These point into the content that is going away; the builders below fill in again the ones
  // their view has.
  operationCards_.clear();
  administrationCards_.clear();
  greeting_.clear();
  orgName_.clear();
  retry_ = nullptr;
  shown_ = next;

  switch (shown_) {
    case Shown::skeleton: content_ = new DashboardSkeleton(this); break;
    case Shown::error: content_ = buildError(); break;
    case Shown::dashboard: content_ = buildDashboard(state.value()); break;
  }
  // Inserting at the footer's index keeps the order strip, content, footer, and the stretch of 1
  // gives the content the spare height.
  column_->insertWidget(column_->indexOf(footer_), content_, 1);
  takeInitialFocus(false);
}

void HomePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Once the window has settled what it focuses on showing, and the page left behind
  // has gone with whatever had the keyboard there.
  QTimer::singleShot(0, this, [this] { takeInitialFocus(true); });
}

// Does nothing until the dashboard is drawn, so a page shown while still loading gets its focus
// from the render() that brings the cards.
void HomePage::takeInitialFocus(bool shown) {
  if (!isVisible() || shown_ != Shown::dashboard) return;
  // Operations come first; the first administration card is used only when that group is empty.
  const QList<ModuleCard*> cards = operationCards_ + administrationCards_;
  if (cards.isEmpty()) return;
  // Never from a sheet, a drawer or a dialog over the page.
  if (!ModalOverlay::openOverlays().isEmpty() || QApplication::activePopupWidget()) return;
  QWidget* focused = QApplication::focusWidget();
  // A control in another window keeps the keyboard, even when the page has just been shown.
  if (focused && focused->window() != window()) return;
  if (focused && content_->isAncestorOf(focused)) return;  // on a card already
  // Arriving on the page, the keyboard comes here; when the cards are drawn again while
  // the page is shown, only if it is nowhere the cashier put it (the shell's bar).
  const bool free = shown || !focused || focused == window() || !focused->isVisible() || isAncestorOf(focused);
  // After a redraw the old card may still have the keyboard. Its content awaits deletion but is
  // still a child of the page, so isAncestorOf() holds and the focus moves to the new first card.
  if (free) cards.first()->setFocus(Qt::OtherFocusReason);
}

// The strip sits above a skeleton that fills the rest. retry_ is set here alone, so it is null
// while another view is shown.
QWidget* HomePage::buildError() {
  auto* box = new QWidget(this);
  box->setObjectName(QStringLiteral("HomeErrorBody"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* strip = new ErrorStrip(box);
  retry_ = strip->retry();
  connect(retry_, &QPushButton::clicked, this, [this] { dashboard_->retry(); });
  column->addWidget(strip);
  column->addWidget(new DashboardSkeleton(box), 1);
  return box;
}

QWidget* HomePage::buildDashboard(const HomeDashboardData& data) {
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("HomeDashboardBody"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  // Made without a parent; setWidget() below hands it to the scroll area, which then owns it and
  // all it holds.
  auto* body = new CappedColumn;
  QVBoxLayout* column = body->column();

  // Header: the organisation's avatar, the greeting, the organisation and the store.
  auto* header = new QHBoxLayout;
  header->setSpacing(16);
  ProductImage::Options avatar;
  avatar.imagePath = data.orgAvatarPath;
  avatar.size = 56;
  avatar.borderRadius = AppRadius::lgBR();
  avatar.iconSize = 28;
  avatar.icon = AppIcon::work;  // the business motif
  auto* image = new ProductImage(avatar, data.orgAvatarPath.isEmpty() ? nullptr : images_, body);
  image->setObjectName(QStringLiteral("HomeOrgAvatar"));
  header->addWidget(image, 0, Qt::AlignTop);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(4);
  // The greeting is worked out from the clock at drawing time and stays as it is until the next
  // redraw.
  greeting_ = homeGreeting(data.firstName, clock_->now());
  // The greeting carries the user's name and the line below the organisation's, both as
  // the server gave them: one line each, cut to the room they get.
  auto* greeting = serverLabel(greeting_, body);
  greeting->setObjectName(QStringLiteral("HomeGreeting"));
  greeting->setProperty("role", QStringLiteral("pageTitle"));
  applyTextStyle(greeting, AppTextStyles::pageTitle());
  lines->addWidget(greeting);
  orgName_ = data.orgName.isEmpty() ? QStringLiteral("Morvia") : data.orgName;
  auto* org = serverLabel(orgName_, body);
  org->setObjectName(QStringLiteral("HomeOrgName"));
  applyTextStyle(org, AppTextStyles::productName());
  lines->addWidget(org);
  lines->addWidget(new ActiveStoreLabel(data.storeName, data.storeAddress, body));
  header->addLayout(lines, 1);
  column->addLayout(header);

  // Worked out anew on each draw, from the permissions and the unlock as they are at that moment.
  const HomeModuleGroups groups = homeModuleGroups(permissions_->state(), devTools_->isUnlocked());
  // A group without cards comes back null, so neither its heading nor the space above it is added.
  if (QWidget* g = buildGroup(QStringLiteral("OPERACIONES"), groups.operations, operationCards_, body)) {
    column->addSpacing(16);
    column->addWidget(g);
  }
  if (QWidget* g = buildGroup(QStringLiteral("ADMINISTRACIÓN"), groups.administration, administrationCards_, body)) {
    column->addSpacing(16);
    column->addWidget(g);
  }
  // Takes the spare height when the window is taller than the cards, keeping the groups at the
  // top.
  column->addStretch(1);
  scroll->setWidget(body);
  return scroll;
}

// Appends the cards to `out` in the order drawn, which is the order takeInitialFocus() relies on
// to find the first. The caller passes a list render() has already cleared.
QWidget* HomePage::buildGroup(const QString& heading, const QList<HomeModuleDef>& cards, QList<ModuleCard*>& out,
                              QWidget* parent) {
  if (cards.isEmpty()) return nullptr;
  auto* group = new QWidget(parent);
  group->setObjectName(QStringLiteral("HomeModuleGroup"));
  group->setAccessibleName(heading);
  auto* column = new QVBoxLayout(group);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(new SectionLabel(heading, true, group));
  QList<QWidget*> cells;
  for (const HomeModuleDef& def : cards) {
    auto* card = new ModuleCard(def.icon, def.title, def.subtitle, def.key == QLatin1String("pos"));
    card->setProperty("moduleKey", def.key);
    // The definition is captured by value: the list it comes from is a local of buildDashboard()
    // and is gone by the time of a click.
    connect(card, &ModuleCard::clicked, this, [this, def] { openModule(def); });
    out.append(card);
    cells.append(card);
  }
  column->addWidget(new ModuleGrid(cells, ModuleCard::kHeight, group));
  return group;
}

// The destination comes from the card as it was last drawn: its first kept section if it opens
// one, else its route.
void HomePage::openModule(const HomeModuleDef& card) {
  // Pushed onto the page stack; a forbidden destination is redirected by the router.
  router_.push(openModuleDestination(card));
}

}  // namespace morvia
