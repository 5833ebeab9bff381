#include "features/purchases/presentation/widgets/purchases_list_frame.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_shell/app_shell_page_bar.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/server_text.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/small_views.h"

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

}  // namespace

// Card lines show the server's names and notes.
QLabel* elidedLine(const QString& text, QWidget* parent) { return serverLine(text, parent); }

QString purchasesTabTitle(PurchasesTab tab) {
  return tab == PurchasesTab::ordenes ? QStringLiteral("Órdenes") : QStringLiteral("Proveedores");
}

PurchasesListFrame::PurchasesListFrame(AppRouter& router, PurchasesTab tab, const QString& primaryLabel,
                                       const QString& searchHint, std::function<void()> onPrimary, QWidget* parent)
    : QWidget(parent), router_(router), tab_(tab), primaryLabel_(primaryLabel), onPrimary_(std::move(onPrimary)) {
  // The search field waits for a click: the page itself holds the first focus.
  setFocusPolicy(Qt::StrongFocus);
  outer_ = new QVBoxLayout(this);
  outer_->setContentsMargins(0, 0, 0, 0);
  outer_->setSpacing(0);

  auto* content = new QWidget;
  column_ = new QVBoxLayout(content);
  column_->setContentsMargins(0, 8, 0, 0);
  column_->setSpacing(4);
  search_ = new SearchTextField(searchHint, /*autofocus=*/false, content);
  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(16, 0, 16, 0);
  searchRow->addWidget(search_);
  column_->addLayout(searchRow);
  count_ = new QLabel(content);
  count_->setProperty("muted", true);
  count_->setContentsMargins(20, 4, 20, 4);
  count_->hide();
  column_->addWidget(count_);

  body_ = new QStackedWidget(content);
  auto* loading = new QWidget;
  auto* loadingLayout = new QVBoxLayout(loading);
  loadingLayout->addWidget(new BusyIndicator(40, 4, loading), 0, Qt::AlignCenter);
  body_->insertWidget(kLoadingBody, loading);

  auto* box = new QWidget;
  auto* message = new QVBoxLayout(box);
  message->setContentsMargins(32, 32, 32, 32);
  message->addStretch(1);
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
    if (onMessageButton_) onMessageButton_();
  });
  message->addWidget(messageIcon_);
  message->addSpacing(8);
  message->addWidget(messageText_);
  message->addSpacing(8);
  message->addWidget(messageButton_, 0, Qt::AlignHCenter);
  message->addStretch(2);
  body_->insertWidget(kMessageBody, box);

  listArea_ = new PagedRowList;
  listArea_->widget()->setObjectName(QStringLiteral("AppScaffold"));
  body_->insertWidget(kListBody, listArea_);
  column_->addWidget(body_, 1);

  outer_->addWidget(new QWidget(this));  // the page bar's place
  outer_->addWidget(new DesktopConstrained(content, DesktopConstrained::kMaxWidth, this), 1);
  placePrimaryAction();
}

void PurchasesListFrame::setChips(const QList<QWidget*>& chips) {
  chips_ = new FilterChipBar(chips, nullptr, QMargins(16, 8, 16, 0), this);
  chips_->hide();
  column_->insertWidget(1, chips_);
}

void PurchasesListFrame::setLoadedExtras(bool visible, const QString& countText) {
  if (chips_) chips_->setVisible(visible);
  count_->setVisible(visible);
  count_->setText(countText);
}

void PurchasesListFrame::placePrimaryAction() {
  const bool desktop = ListPrimaryAction::isDesktop(this);
  if (desktop_ == desktop) return;
  desktop_ = desktop;
  const ListPrimaryAction action{primaryLabel_, [this] { onPrimary_(); }};
  QList<QWidget*> actions = action.appBarActions(this);
  if (onRefresh_) actions.prepend(new RefreshButton(onRefresh_));
  auto* bar = new AppShellPageBar(router_, purchasesTabTitle(tab_), actions, this);
  QLayoutItem* old = outer_->replaceWidget(outer_->itemAt(0)->widget(), bar);
  if (old) {
    delete old->widget();
    delete old;
  }
  if (fab_) fab_->deleteLater();
  fab_ = action.fab(this);
  listArea_->column()->setContentsMargins(16, 8, 16, ListPrimaryAction::listBottomPadding(this));
}

void PurchasesListFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placePrimaryAction();
}

void PurchasesListFrame::showLoading() {
  shown_ = Shown::loading;
  body_->setCurrentIndex(kLoadingBody);
}

void PurchasesListFrame::showMessage(PurchaseIcon icon, bool errorIcon, const QString& text, const QString& button,
                                     bool outlined, std::function<void()> onButton) {
  shown_ = Shown::message;
  const AppTheme theme = AppTheme::of(this);
  messageIcon_->setPixmap(purchaseIconPixmap(icon, errorIcon ? theme.colors.error : theme.colors.onSurfaceVariant, 48,
                                             devicePixelRatioF()));
  messageText_->setText(serverText(text, kServerNoteLimit));
  messageButton_->setText(button);
  messageButton_->setProperty("variant", outlined ? QStringLiteral("outlined") : QStringLiteral("text"));
  messageButton_->style()->unpolish(messageButton_);
  messageButton_->style()->polish(messageButton_);
  messageButton_->setVisible(!button.isEmpty());
  onMessageButton_ = std::move(onButton);
  body_->setCurrentIndex(kMessageBody);
}

void PurchasesListFrame::showCards(int count, std::function<QWidget*(int)> cardFor, bool samePlace) {
  const bool again = samePlace && shown_ == Shown::list;
  shown_ = Shown::list;
  listArea_->setRows(count, std::move(cardFor), again);
  body_->setCurrentIndex(kListBody);
}

QWidget* PurchasesListFrame::cardsCanvas() const { return listArea_->rowsWidget(); }

void PurchasesListFrame::setOnRefresh(std::function<void()> onRefresh) {
  onRefresh_ = std::move(onRefresh);
  bindRefreshKeys(this, [this] { onRefresh_(); });
  desktop_.reset();
  placePrimaryAction();
}

}  // namespace morvia
