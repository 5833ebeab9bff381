#include "core/widgets/list_state_view.h"

#include "core/widgets/busy_indicator.h"
#include "core/widgets/server_text.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

ListStateView::ListStateView(QWidget* loaded, const QString& emptyText, std::function<void()> onRetry,
                             QWidget* parent)
    : QWidget(parent), loaded_(loaded) {
  setObjectName(QStringLiteral("ListStateView"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  outer->addWidget(stack_);

  loading_ = new QWidget(stack_);
  (new QVBoxLayout(loading_))->addWidget(new BusyIndicator(40, 4, loading_), 0, Qt::AlignCenter);
  stack_->addWidget(loading_);

  failure_ = new QWidget(stack_);
  auto* failureColumn = new QVBoxLayout(failure_);
  failureColumn->addStretch();
  failureText_ = new QLabel(failure_);
  failureText_->setObjectName(QStringLiteral("ListFailureText"));
  failureText_->setTextFormat(Qt::PlainText);
  failureText_->setProperty("role", QStringLiteral("error"));
  failureText_->setAlignment(Qt::AlignCenter);
  failureText_->setWordWrap(true);
  failureColumn->addWidget(failureText_);
  retry_ = new QPushButton(QStringLiteral("Reintentar"), failure_);
  retry_->setObjectName(QStringLiteral("ListRetryButton"));
  retry_->setProperty("variant", QStringLiteral("outlined"));
  connect(retry_, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] {
    if (onRetry) onRetry();
  });
  failureColumn->addWidget(retry_, 0, Qt::AlignHCenter);
  failureColumn->addStretch();
  stack_->addWidget(failure_);

  emptyLabel_ = new QLabel(emptyText, stack_);
  emptyLabel_->setObjectName(QStringLiteral("ListEmptyText"));
  emptyLabel_->setAlignment(Qt::AlignCenter);
  emptyLabel_->setWordWrap(true);
  emptyLabel_->setProperty("muted", true);
  empty_ = emptyLabel_;
  stack_->addWidget(empty_);

  stack_->addWidget(loaded_);
  stack_->setCurrentWidget(loading_);
}

void ListStateView::showLoading() {
  shown_ = Shown::loading;
  stack_->setCurrentWidget(loading_);
}

void ListStateView::showFailure(const QString& message) {
  shown_ = Shown::failure;
  // Failure texts may carry the server's words: plain, and cut to what a panel shows.
  failureText_->setText(serverText(message, kServerNoteLimit));
  stack_->setCurrentWidget(failure_);
}

void ListStateView::showEmpty() {
  shown_ = Shown::empty;
  stack_->setCurrentWidget(empty_);
}

void ListStateView::showLoaded() {
  shown_ = Shown::loaded;
  stack_->setCurrentWidget(loaded_);
}

void ListStateView::setEmptyText(const QString& text) { emptyLabel_->setText(text); }

void ListStateView::setEmptyView(QWidget* view) {
  const bool current = stack_->currentWidget() == empty_;
  stack_->removeWidget(empty_);
  if (empty_ != emptyLabel_) empty_->deleteLater();
  else emptyLabel_->hide();
  empty_ = view;
  stack_->insertWidget(2, empty_);
  if (current) stack_->setCurrentWidget(empty_);
}

}  // namespace morvia
