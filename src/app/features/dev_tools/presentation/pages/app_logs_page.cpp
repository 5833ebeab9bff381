/*
 * Shows the tail of the application log with its folder, and copies the complete text to the
 * clipboard. The constructor builds the widgets and calls reload(), which asks AppLogger for the
 * path and then the text, and hands both to show(). A counter ties each load to its request, so a
 * slow older load cannot overwrite a newer one. The copy uses the text kept by the last show(),
 * not a fresh read.
 */
#include "features/dev_tools/presentation/pages/app_logs_page.h"

#include "core/diagnostics/app_logger.h"
#include "core/providers/future_steps.h"
#include "core/theme/app_theme.h"
#include "core/widgets/snack_bar.h"
#include "features/dev_tools/domain/support_texts.h"
#include "features/dev_tools/presentation/widgets/dev_tools_widgets.h"

#include <QtGui/QClipboard>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

AppLogsPage::AppLogsPage(AppRouter& router, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("AppLogsPage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* reloadButton = devIconButton(DevIcon::refresh, QStringLiteral("Recargar"), this);
  reloadButton->setObjectName(QStringLiteral("ReloadButton"));
  connect(reloadButton, &QToolButton::clicked, this, &AppLogsPage::reload);
  copy_ = new QPushButton(QStringLiteral("Copiar todo"), this);
  copy_->setObjectName(QStringLiteral("CopyLogButton"));
  copy_->setProperty("variant", QStringLiteral("text"));
  copy_->setIcon(devIcon(DevIcon::copy, AppTheme::of(this).colors.primary, 20));
  copy_->setAutoDefault(false);
  // Stays disabled until the first show(), as full_ holds nothing to copy before that.
  copy_->setEnabled(false);
  connect(copy_, &QPushButton::clicked, this, &AppLogsPage::copyAll);

  auto* content = new QWidget;
  auto* contentColumn = new QVBoxLayout(content);
  contentColumn->setContentsMargins(16, 8, 16, 16);
  contentColumn->setSpacing(8);
  folder_ = new QLabel(content);
  folder_->setObjectName(QStringLiteral("LogFolder"));
  folder_->setTextFormat(Qt::PlainText);
  folder_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  folder_->setProperty("muted", true);
  applyTextStyle(folder_, AppTextStyles::productSub());
  contentColumn->addWidget(folder_);
  empty_ = new QLabel(QStringLiteral("Sin registros todavía."), content);
  empty_->setObjectName(QStringLiteral("LogEmpty"));
  applyTextStyle(empty_, AppTextStyles::bodyMedium());
  contentColumn->addWidget(empty_);
  log_ = new QPlainTextEdit(content);
  log_->setObjectName(QStringLiteral("LogText"));
  log_->setReadOnly(true);
  log_->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(12);
  log_->setFont(mono);
  contentColumn->addWidget(log_, 1);
  // When the log view is hidden, this spacer takes the free height and keeps the folder line and
  // the note at the top. When it is visible, its stretch factor of 1 wins.
  contentColumn->addStretch(0);
  body_ = new LoadStack(content, this);
  column->addWidget(devPage(router, QStringLiteral("Registros"), body_, {reloadButton, copy_}, QStringLiteral("/dev")), 1);
  reload();
}

void AppLogsPage::reload() {
  // Each call takes a new number and its handlers compare it with the current one. If reload is
  // pressed twice, the first load holds 1 while generation_ is 2, so its result is dropped.
  const int generation = ++generation_;
  // The folder first, then the text: both never fail.
  QFuture<std::pair<QString, QString>> load = thenOnUi(AppLogger::path(), this, [this](const std::optional<QString>& path) {
    const QString folder = path.value_or(QStringLiteral("no disponible"));
    return thenOnUi(AppLogger::readAll(), this, [folder](const QString& full) { return std::pair{full, folder}; });
  });
  onUi(
      load, this,
      [this, generation](const std::pair<QString, QString>& result) {
        if (generation == generation_) show(result.first, result.second);
      },
      [this, generation](const Failure&) {
        if (generation == generation_) show(QString(), QStringLiteral("no disponible"));
      });
}

void AppLogsPage::show(const QString& full, const QString& folder) {
  full_ = full;
  folder_->setText(QStringLiteral("Carpeta: ") + folder);
  empty_->setVisible(full.isEmpty());
  log_->setVisible(!full.isEmpty());
  // Just the view is shortened; full_ keeps the whole log for copyAll().
  log_->setPlainText(lastLogLines(full, kShownLines));
  // The newest entries are at the bottom, and setPlainText leaves the cursor at the start.
  log_->moveCursor(QTextCursor::End);
  copy_->setEnabled(true);
  body_->showContent();
}

void AppLogsPage::copyAll() {
  QGuiApplication::clipboard()->setText(full_);
  SnackBar::show(this, QStringLiteral("Registro copiado"));
}

}  // namespace morvia
