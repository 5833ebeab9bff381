/*
 * Keeps a title bar over a changing body until a record's own page replaces both. retry() shows
 * the progress indicator and runs load_, whose outcome arrives at showRecord, showNotFound or
 * showFailure. The last two build their message and button through showBody, and the failure's
 * button leads back to retry().
 */
#include "core/widgets/record_route_page.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

// Builds the bar only; create() sets load_ and then calls retry(), which adds the first body.
RecordRoutePage::RecordRoutePage(Texts texts, QWidget* parent) : QWidget(parent), texts_(std::move(texts)) {
  setObjectName(QStringLiteral("RecordRoutePage"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("RecordRouteBar"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 8, 16, 8);
  auto* close = new QToolButton(bar);
  close->setObjectName(QStringLiteral("RecordRouteClose"));
  close->setToolTip(QStringLiteral("Cerrar"));
  setThemedIcon(close, AppIcon::close, [](const AppTheme& theme) { return theme.colors.onSurface; }, 22);
  close->setAutoRaise(true);
  close->setCursor(Qt::PointingHandCursor);
  connect(close, &QToolButton::clicked, this, &RecordRoutePage::closeRequested);
  row->addWidget(close);
  auto* title = new QLabel(texts_.title, bar);
  title->setTextFormat(Qt::PlainText);
  title->setProperty("role", QStringLiteral("headerTitle"));
  row->addWidget(title, 1);
  column_->addWidget(bar);
}

void RecordRoutePage::retry() {
  // The indicator goes up before the load starts, so an answer that comes at once is not covered
  // by it.
  showBody(QString(), QString(), false);
  if (load_) load_();
}

void RecordRoutePage::showRecord(QWidget* record) {
  // The record's page has its own bar: it takes the whole page.
  while (QLayoutItem* item = column_->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    // takeAt hands over the layout item but not its widget, so each is disposed of separately.
    delete item;
  }
  // These plain pointers would dangle once the body is deleted, unlike body_, which is a QPointer
  // and clears itself.
  message_ = nullptr;
  button_ = nullptr;
  record_ = record;
  column_->addWidget(record, 1);
  record->show();
}

void RecordRoutePage::showNotFound() { showBody(texts_.notFound, QStringLiteral("Volver"), false); }

void RecordRoutePage::showFailure(const Failure& failure) {
  showBody(texts_.failed + QLatin1Char(' ') + failure.message(), QStringLiteral("Reintentar"), true);
}

void RecordRoutePage::showBody(const QString& text, const QString& buttonText, bool retry) {
  // Deletion is deferred because the call may come from a click on the old body's own button,
  // which must outlive its signal.
  if (body_) body_->deleteLater();
  message_ = nullptr;
  button_ = nullptr;
  auto* body = new QWidget(this);
  body->setObjectName(QStringLiteral("RecordRouteBody"));
  auto* column = new QVBoxLayout(body);
  column->addStretch(1);
  // Empty text selects the indicator; the button text and `retry` are then ignored, and message_
  // and button_ stay null.
  if (text.isEmpty()) {
    column->addWidget(new BusyIndicator(40, 4, body), 0, Qt::AlignCenter);
  } else {
    message_ = new QLabel(text, body);
    message_->setObjectName(QStringLiteral("RecordRouteMessage"));
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    column->addWidget(message_);
    column->addSpacing(12);
    button_ = new QPushButton(buttonText, body);
    button_->setObjectName(QStringLiteral("RecordRouteButton"));
    button_->setProperty("variant", QStringLiteral("outlined"));
    button_->setCursor(Qt::PointingHandCursor);
    if (retry)
      connect(button_, &QPushButton::clicked, this, &RecordRoutePage::retry);
    else
      connect(button_, &QPushButton::clicked, this, &RecordRoutePage::closeRequested);
    column->addWidget(button_, 0, Qt::AlignHCenter);
  }
  // With 300 px to spare, 100 go above the content and 200 below, which places it over the middle.
  column->addStretch(2);
  body_ = body;
  column_->addWidget(body, 1);
}

}  // namespace morvia
