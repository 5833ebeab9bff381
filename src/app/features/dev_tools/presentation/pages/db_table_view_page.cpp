/*
 * Shows the cached rows of one table as a read-only grid and hands a chosen row to the edit sheet.
 * The constructor builds the widgets, subscribes render to the row notifier, asks for the first
 * load and draws the current state once. From then on a change of the notifier, from the reload
 * button or from the edit sheet that receives the same notifier, comes back through render, which
 * switches the stack between message, loading view and grid. Grid row numbers equal indexes into
 * the page's row list, and openRow depends on that.
 */
#include "features/dev_tools/presentation/pages/db_table_view_page.h"

#include "core/widgets/plain_text.h"
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "features/dev_tools/presentation/providers/dev_tools_providers.h"
#include "features/dev_tools/presentation/widgets/db_row_edit_sheet.h"
#include "features/dev_tools/presentation/widgets/dev_tools_widgets.h"

#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTableWidget>

#include <algorithm>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {
// A column is as wide as its longest cell, up to three fifths of the table (never less
// than this): a description reads whole beside its id, and one long text cannot push
// every other column off the page. A cut cell shows its whole text in its tool tip.
constexpr int kLeastCellCap = 280;
}

DbTableViewPage::DbTableViewPage(Scope& scope, AppRouter& router, const QString& table, QWidget* parent)
    : QWidget(parent),
      table_(table),
      inspector_(scope.read(dbInspectorProvider)),
      rows_(scope.read(dbTableRowsProvider, table)) {
  setObjectName(QStringLiteral("DbTableViewPage"));
  const AppTheme theme = AppTheme::of(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* reload = devIconButton(DevIcon::refresh, QStringLiteral("Recargar"), this);
  reload->setObjectName(QStringLiteral("ReloadButton"));
  connect(reload, &QToolButton::clicked, this, [this] { rows_->reload(); });

  auto* content = new QWidget;
  auto* contentColumn = new QVBoxLayout(content);
  contentColumn->setContentsMargins(16, 8, 16, 16);
  contentColumn->setSpacing(8);
  header_ = new QLabel(content);
  header_->setObjectName(QStringLiteral("TableHeaderLine"));
  header_->setProperty("muted", true);
  applyTextStyle(header_, AppTextStyles::productSub());
  contentColumn->addWidget(header_);
  grid_ = new QTableWidget(content);
  grid_->setObjectName(QStringLiteral("TableGrid"));
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setWordWrap(false);
  grid_->setTextElideMode(Qt::ElideRight);
  grid_->verticalHeader()->setVisible(false);
  grid_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  QFont bold = grid_->horizontalHeader()->font();
  bold.setBold(true);
  grid_->horizontalHeader()->setFont(bold);
  grid_->horizontalHeader()->setStyleSheet(
      QStringLiteral("QHeaderView::section { background-color: %1; color: %2; padding: 6px 8px; border: none; }")
          .arg(theme.colors.secondaryContainer.name(), theme.colors.onSecondaryContainer.name()));
  grid_->setStyleSheet(QStringLiteral("QTableWidget { background-color: %1; border: none; border-radius: 12px; }")
                           .arg(theme.colors.surface.name()));
  connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) { openRow(row); });
  // Brings in the keyboard: Enter on the current cell opens its row as a click would.
  connect(grid_, &QTableWidget::activated, this, [this](const QModelIndex& index) { openRow(index.row()); });
  contentColumn->addWidget(grid_, 1);
  body_ = new LoadStack(content, this);
  column->addWidget(devPage(router, table, body_, {reload}, QStringLiteral("/dev/db")), 1);

  connect(rows_.get(), &NotifierBase::changed, this, &DbTableViewPage::render);
  // The subscription comes before the load, so its changes reach render. The direct call after it
  // is needed when an earlier visit already loaded this table: ensureLoaded then starts nothing
  // and no signal follows.
  rows_->ensureLoaded();
  render();
}

void DbTableViewPage::render() {
  const auto& state = rows_->state();
  // The error test comes before the value test, so a state with an error never reaches the grid.
  if (state.hasError()) {
    body_->showMessage(QStringLiteral("Error cargando filas:\n") + state.error().message());
    return;
  }
  if (!state.hasValue()) {
    body_->showLoading();
    return;
  }
  const DbTablePage& page = state.value();
  if (page.rows.isEmpty()) {
    body_->showMessage(QStringLiteral("Tabla vacía."));
    return;
  }
  header_->setText(page.headerLine());
  // clear() drops items and header labels but keeps the dimensions, so both counts are set anew.
  // The labels must follow the column count, because they are only applied to columns that exist.
  grid_->clear();
  grid_->setColumnCount(static_cast<int>(page.columns.size()));
  grid_->setRowCount(static_cast<int>(page.rows.size()));
  grid_->setHorizontalHeaderLabels(page.columns);
  for (int r = 0; r < page.rows.size(); ++r) {
    for (int c = 0; c < page.columns.size(); ++c) {
      // Cells are looked up by column name, so header and cells both follow the order of
      // page.columns.
      const QString text = cellText(valueIn(page.rows[r], page.columns[c]));
      auto* item = new QTableWidgetItem(text);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      item->setToolTip(plainToolTip(text));
      grid_->setItem(r, c, item);
    }
  }
  grid_->resizeColumnsToContents();
  // Columns are first fitted to their content and then only cut down, never widened. A viewport
  // 1000 wide gives a cap of 600; one 400 wide gives 240, which is raised to 280.
  const int cap = std::max(kLeastCellCap, grid_->viewport()->width() * 3 / 5);
  for (int c = 0; c < grid_->columnCount(); ++c)
    if (grid_->columnWidth(c) > cap) grid_->setColumnWidth(c, cap);
  body_->showContent();
}

void DbTableViewPage::openRow(int index) {
  const auto& state = rows_->state();
  // The index is checked against the current rows, not the drawn ones: with 3 rows, 0 to 2 open a
  // sheet, while -1 or 3 does nothing, as does any index while the state has no value.
  if (!state.hasValue() || index < 0 || index >= state.value().rows.size()) return;
  DbRowEditSheet::open(inspector_, rows_, table_, state.value().rows[index], this);
}

}  // namespace morvia
