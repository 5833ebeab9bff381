/*
 * Lists the local database tables as cards and runs the destructive actions on them: clearing one
 * table, clearing all, and resetting the terminal. The shared table notifier drives the list, and
 * its changed signal leads to render(), which rebuilds the cards from the current state. Each
 * destructive action passes through confirmThen(), which counts unsent records, adds a warning to
 * the question and acts only after a yes. Work that outlasts the page keeps its own copies of the
 * services and watches the page through a QPointer.
 */
#include "features/dev_tools/presentation/pages/db_local_tools_page.h"
#include "core/utils/number_text.h"

#include "core/diagnostics/app_logger.h"
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/widgets/elided_text.h"
#include "core/widgets/small_views.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/initial_focus.h"
#include "features/dev_tools/presentation/providers/dev_tools_providers.h"
#include "features/dev_tools/presentation/widgets/dev_tools_widgets.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// With a null widget, as when the page has gone, the message is dropped.
void showError(QWidget* where, const Failure& failure) {
  if (where) SnackBar::show(where, QStringLiteral("Error: ") + failure.message(), SnackBarKind::error);
}

// Runs a clear; the list is read again whether or not the page is still shown, and the
// page (if still there) tells how many rows went.
void runClear(QFuture<qint64> clearing, std::shared_ptr<DbTablesNotifier> tables, QPointer<QWidget> page,
              std::function<QString(qint64)> done) {
  // The notifier is the context here, not the page, and the success handler holds a shared pointer
  // to it, so the reload does not depend on the page. A failure just shows its message and does
  // not reload.
  onUi(
      clearing, tables.get(),
      [page, tables, done](qint64 deleted) {
        tables->reload();
        if (page) SnackBar::show(page, done(deleted));
      },
      [page](const Failure& failure) { showError(page, failure); });
}

}  // namespace

DbLocalToolsPage::DbLocalToolsPage(Scope& scope, AppRouter& router, QWidget* parent)
    : QWidget(parent),
      router_(router),
      inspector_(scope.read(dbInspectorProvider)),
      tables_(scope.read(dbTablesProvider)),
      reset_(scope.read(terminalResetProvider)) {
  setObjectName(QStringLiteral("DbLocalToolsPage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* resetButton = devIconButton(DevIcon::reset, QStringLiteral("Reset completo del terminal"), this);
  resetButton->setObjectName(QStringLiteral("ResetTerminalButton"));
  markDestructive(resetButton);
  auto* clearAllButton = devIconButton(DevIcon::clearAll, QStringLiteral("Vaciar todas las tablas"), this);
  clearAllButton->setObjectName(QStringLiteral("ClearAllButton"));
  markDestructive(clearAllButton);
  auto* reloadButton = devIconButton(DevIcon::refresh, QStringLiteral("Recargar"), this);
  reloadButton->setObjectName(QStringLiteral("ReloadButton"));
  connect(resetButton, &QToolButton::clicked, this, &DbLocalToolsPage::resetTerminal);
  connect(clearAllButton, &QToolButton::clicked, this, &DbLocalToolsPage::clearAllTables);
  connect(reloadButton, &QToolButton::clicked, this, &DbLocalToolsPage::reload);

  auto* list = new QWidget;
  cards_ = new QVBoxLayout(list);
  cards_->setContentsMargins(16, 12, 16, 16);
  cards_->setSpacing(8);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(new DesktopConstrained(list, 900));
  body_ = new LoadStack(scroll, this);
  column->addWidget(devPage(router, QStringLiteral("Base de datos local"), body_,
                            {resetButton, clearAllButton, reloadButton}, QStringLiteral("/dev")),
                    1);

  // Connected before the load is requested, so that no change is missed. The direct render()
  // afterwards draws the state as it stands, whether or not the list is already there.
  connect(tables_.get(), &NotifierBase::changed, this, &DbLocalToolsPage::render);
  tables_->ensureLoaded();
  render();
}

void DbLocalToolsPage::reload() { tables_->reload(); }

// Picks one of four views in a fixed order: error, loading, empty, cards. The early returns leave
// old cards in the hidden layout, and the next run that gets past them clears them away.
void DbLocalToolsPage::render() {
  const auto& state = tables_->state();
  // Must be tested first, because a failed state without a value would otherwise show as loading
  // for good.
  if (state.hasError()) {
    body_->showMessage(QStringLiteral("Error cargando tablas:\n") + state.error().message());
    return;
  }
  if (!state.hasValue()) {
    body_->showLoading();
    return;
  }
  if (state.value().isEmpty()) {
    body_->showMessage(QStringLiteral("No hay tablas locales."));
    return;
  }
  // takeAt() hands over the layout item, so it is deleted here, and returns null once the layout
  // is empty, which ends the loop. The widgets go through deleteLater() because a rebuild may
  // start while one of their signal handlers is still running. The spacer from the last run has no
  // widget, hence the inner test.
  while (auto* item = cards_->takeAt(0)) {
    if (auto* w = item->widget()) w->deleteLater();
    delete item;
  }
  const AppTheme theme = AppTheme::of(this);
  auto* list = cards_->parentWidget();
  for (const DbTableSummary& table : state.value()) {
    // Name and count are copied because the click handlers run long after this loop, when the
    // state behind the reference may have been replaced.
    const QString name = table.name;
    const qint64 rows = table.rowCount;
    auto* card = new ClickableCard([this, name] { router_.push(QStringLiteral("/dev/db/table"), name); }, list);
    card->setObjectName(QStringLiteral("TableCard"));
    card->setAccessibleName(name);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new ElidedLabel(name, 1, card);
    title->setObjectName(QStringLiteral("TableName"));
    applyTextStyle(title, AppTextStyles::productName());
    texts->addWidget(title);
    auto* counts = new QLabel(countText(table.columns.size(), QStringLiteral("columna"), QStringLiteral("columnas")) + QStringLiteral(" · ") +
                                 countText(rows, QStringLiteral("fila"), QStringLiteral("filas")), card);
    counts->setObjectName(QStringLiteral("TableCounts"));
    counts->setProperty("muted", true);
    applyTextStyle(counts, AppTextStyles::productSub());
    texts->addWidget(counts);
    row->addLayout(texts, 1);
    // An empty table gets no clear button. The count captured by the button is the one from this
    // rendering and serves just for the wording of the question.
    if (rows > 0) {
      auto* clear = devIconButton(DevIcon::trash, QStringLiteral("Vaciar tabla"), card);
      clear->setObjectName(QStringLiteral("ClearTableButton"));
      markDestructive(clear);
      clear->setIcon(devIcon(DevIcon::trash, theme.colors.error, 20));
      clear->setIconSize(QSize(20, 20));
      clear->setFixedSize(32, 32);
      connect(clear, &QToolButton::clicked, this, [this, name, rows] { clearTable(name, rows); });
      row->addWidget(clear);
    }
    auto* chevron = new QLabel(card);
    chevron->setPixmap(devIconPixmap(DevIcon::chevron, theme.colors.onSurfaceVariant, 20, devicePixelRatioF()));
    row->addWidget(chevron);
    cards_->addWidget(card);
  }
  // Keeps a short list at the top. It has to be added last on each run, after the loop above has
  // removed the previous one.
  cards_->addStretch(1);
  body_->showContent();
}

// Runs three steps in turn: count the unsent records, open the question, call onYes if it is
// confirmed. ask is taken by value because its text is extended before it is shown.
void DbLocalToolsPage::confirmThen(DestructiveConfirm ask, std::function<void()> onYes) {
  QPointer<DbLocalToolsPage> self(this);
  const auto open = [self, onYes](DestructiveConfirm question) {
    // Counting is asynchronous, so the page is checked again before it serves as the dialog's
    // parent.
    if (!self) return;
    onAnswer(
        confirmDestructive(self, question), self.data(),
        [onYes](bool yes) {
          if (yes) onYes();
        });
  };
  // The count decides the wording, not whether the user may go on. Two unsent sales add a blank
  // line and a warning that ends in "2 ventas."; a failed count adds the failure message, and the
  // question still opens. The handlers are mutable because each changes its own copy of ask.
  onUi(
      inspector_->unsentRecords(), this,
      [ask, open](const UnsentRecords& unsent) mutable {
        if (unsent.total() > 0) ask.text += QStringLiteral("\n\n") + unsent.warning();
        open(ask);
      },
      [ask, open](const Failure& failure) mutable {
        ask.text += QStringLiteral("\n\nNo se pudo contar lo que falta enviar al servidor: ") + failure.message();
        open(ask);
      });
}

// clear is a function that starts the work, not a future already running, since a future passed in
// would mean that rows are being deleted before the user has answered.
void DbLocalToolsPage::confirmClear(const DestructiveConfirm& ask, std::function<Future<qint64>()> clear,
                                    std::function<QString(qint64)> done) {
  QPointer<DbLocalToolsPage> self(this);
  auto tables = tables_;
  confirmThen(ask, [self, tables, clear, done] { runClear(clear(), tables, self.data(), done); });
}

// listedRows appears in the question only. The final message uses the number the deletion reports,
// so the two can differ: if 10 rows were listed and 2 were added since, it says 12.
void DbLocalToolsPage::clearTable(const QString& table, qint64 listedRows) {
  // Each arg() call fills the lowest marker left, so the row count has to come before the table
  // name.
  DestructiveConfirm ask{QStringLiteral("Vaciar tabla"),
                         QStringLiteral("¿Eliminar las %1 filas de \"%2\"? Esta acción no se puede deshacer.")
                             .arg(listedRows)
                             .arg(table),
                         QStringLiteral("Vaciar"),
                         420,
                         QStringLiteral("ClearTableDialog"),
                         QStringLiteral("ClearTableConfirm")};
  // The lambda captures this copy instead of the page, so starting the deletion needs nothing from
  // the widget.
  auto inspector = inspector_;
  confirmClear(
      ask, [inspector, table] { return inspector->clearTable(table); },
      [table](qint64 deleted) {
        return countText(deleted, QStringLiteral("fila eliminada"), QStringLiteral("filas eliminadas")) + QStringLiteral(" de ") +
               table;
      });
}

void DbLocalToolsPage::clearAllTables() {
  DestructiveConfirm ask{
      QStringLiteral("Vaciar TODAS las tablas"),
      QStringLiteral("¿Eliminar todas las filas de todas las tablas locales? Esta acción no se puede deshacer."),
      QStringLiteral("Vaciar todo"),
      460,
      QStringLiteral("ClearAllDialog"),
      QStringLiteral("ClearAllConfirm")};
  auto inspector = inspector_;
  // Follows the same path as a single table, but the question names no row count, and the total
  // over all tables is reported at the end.
  confirmClear(
      ask, [inspector] { return inspector->clearAllTables(); },
      [](qint64 deleted) {
        return countText(deleted, QStringLiteral("fila eliminada"), QStringLiteral("filas eliminadas")) +
               QStringLiteral(" en total");
      });
}

// Calls confirmThen() directly rather than confirmClear(), because success here leads to the login
// page instead of a message with a row count.
void DbLocalToolsPage::resetTerminal() {
  DestructiveConfirm ask{QStringLiteral("Reset completo del terminal"),
                         QStringLiteral("Esto deja la app como recién instalada:\n\n"
                                        "• Vacía todas las tablas locales.\n"
                                        "• Borra el dispositivo y la tienda activa.\n"
                                        "• Cierra la sesión.\n\n"
                                        "Tendrás que iniciar sesión y registrar el dispositivo de nuevo. Esta acción no "
                                        "se puede deshacer."),
                         QStringLiteral("Reiniciar terminal"),
                         480,
                         QStringLiteral("ResetTerminalDialog"),
                         QStringLiteral("ResetTerminalConfirm")};
  QPointer<DbLocalToolsPage> self(this);
  // Clearing the session leaves this page; a failure after that is shown on the window.
  QPointer<QWidget> window(this->window());
  // A plain pointer is enough: it is used only after self has been checked, and the page holds a
  // reference to the same router.
  AppRouter* router = &router_;
  auto reset = reset_;
  auto tables = tables_;
  // Everything the handlers need is captured by value, because the page may be destroyed while the
  // reset is running.
  confirmThen(ask, [self, window, router, reset, tables] {
    onUi(
        reset->run(), reset.get(),
        [self, router, tables] {
          // Reloads on success and failure alike, since a reset that stops halfway may already
          // have emptied tables.
          tables->reload();
          // Navigates only if the page still exists; once it has gone, the user is already
          // somewhere else.
          if (self) router->go(QStringLiteral("/login"));
        },
        [self, window, tables](const Failure& failure) {
          tables->reload();
          // Logged as well as shown, so a trace remains in the application log even if neither
          // page nor window is left to show the message.
          AppLogger::error(QStringLiteral("DbLocalToolsPage"),
                           QStringLiteral("Reset del terminal interrumpido: ") + failure.message());
          // Prefers the page and falls back to the window it was in; if both have gone,
          // showError() receives null and does nothing.
          showError(self ? self.data() : window.data(), failure);
        });
  });
}

}  // namespace morvia
