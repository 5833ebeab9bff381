/*
 * Lets the user pick one leaf category from a searchable list read through the category data
 * source. CategoryPickerBody reads the whole list, keeps its leaves in all_ and the subset on
 * display in shown_. A search filters all_ again without another read, and render turns shown_
 * into rows or a message. A counter ties each answer to its request, so a late one cannot replace
 * a newer one. showCategoryPicker puts the body in a bottom sheet and turns its signals into one
 * callback made when the sheet closes.
 */
#include "features/catalog/presentation/widgets/category_picker.h"

#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "core/providers/scope.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/overlays.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/search_lead.h"
#include "core/widgets/server_text.h"
#include "core/widgets/search_text_field.h"
#include "features/catalog/data/catalog_grpc_datasources.h"
#include "features/catalog/presentation/pages/categories_page.h"
#include "features/catalog/presentation/providers/catalog_providers.h"
#include "features/catalog/presentation/widgets/catalog_form_parts.h"
#include "features/catalog/presentation/widgets/product_cards.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

// Two passes, because a child may stand before or after its parent in the list. With A, B (parent
// A) and C (parent B), the first pass collects A and B, and the second keeps only C. A parent id
// that matches no category in the list has no effect.
QList<CategoryEntity> leafCategories(const QList<CategoryEntity>& all) {
  QSet<QString> parents;
  for (const auto& c : all)
    if (c.parentId) parents.insert(*c.parentId);
  QList<CategoryEntity> leaves;
  for (const auto& c : all)
    if (!parents.contains(c.id)) leaves.append(c);
  return leaves;
}

// Matches substrings without regard to case, so " Beb " searches for "beb". A blank query returns
// the whole list, and one field that matches is enough to keep a category. The given order is
// kept.
QList<CategoryEntity> filterCategories(const QList<CategoryEntity>& leaves, const QString& text) {
  const QString q = text.toLower().trimmed();
  if (q.isEmpty()) return leaves;
  QList<CategoryEntity> shown;
  for (const auto& c : leaves)
    if (c.name.toLower().contains(q) || c.path.toLower().contains(q) || c.slug.toLower().contains(q)) shown.append(c);
  return shown;
}

// The scope is held by reference and used again when the categories dialog opens, so it must
// outlive this widget.
CategoryPickerBody::CategoryPickerBody(Scope& scope, QWidget* parent)
    : QWidget(parent), scope_(scope), source_(scope.read(categoryGrpcDatasourceProvider)) {
  setObjectName(QStringLiteral("CategoryPicker"));
  const AppTheme theme = AppTheme::of(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 16);
  auto* header = new QHBoxLayout;
  auto* title = new QLabel(QStringLiteral("Seleccionar categoría"), this);
  applyTextStyle(title, AppTextStyles::headerTitle());
  header->addWidget(title, 1);
  new_ = new QPushButton(QStringLiteral("+ Nueva"), this);
  new_->setObjectName(QStringLiteral("NewCategoryFromPicker"));
  new_->setProperty("variant", QStringLiteral("text"));
  new_->setAutoDefault(false);
  header->addWidget(new_);
  none_ = new QPushButton(QStringLiteral("Sin categoría"), this);
  none_->setObjectName(QStringLiteral("NoCategory"));
  none_->setProperty("variant", QStringLiteral("text"));
  none_->setAutoDefault(false);
  connect(none_, &QPushButton::clicked, this, &CategoryPickerBody::noneChosen);
  header->addWidget(none_);
  column->addLayout(header);
  search_ = new SearchTextField(QStringLiteral("Buscar categoría…"), false, this);
  search_->setObjectName(QStringLiteral("CategorySearch"));
  connect(search_, &SearchTextField::changed, this, &CategoryPickerBody::search);
  column->addWidget(search_);

  body_ = new QStackedWidget(this);
  // load and render choose the stack's pages by number: 0 is the busy indicator, 1 the message
  // with its retry button, 2 the list. Adding a page or changing this order means changing those
  // numbers too.
  addLoadingPage(body_);
  auto* messageView = new QWidget(body_);
  auto* messageColumn = new QVBoxLayout(messageView);
  messageColumn->addStretch(1);
  message_ = new QLabel(messageView);
  message_->setObjectName(QStringLiteral("PickerMessage"));
  message_->setAlignment(Qt::AlignCenter);
  applyTextStyle(message_, AppTextStyles::bodyMedium());
  messageColumn->addWidget(message_, 0, Qt::AlignHCenter);
  retry_ = new QPushButton(QStringLiteral("Reintentar"), messageView);
  retry_->setProperty("variant", QStringLiteral("outlined"));
  retry_->setAutoDefault(false);
  connect(retry_, &QPushButton::clicked, this, &CategoryPickerBody::load);
  messageColumn->addWidget(retry_, 0, Qt::AlignHCenter);
  messageColumn->addStretch(1);
  body_->addWidget(messageView);
  // Made without a parent; adding it to the stack below gives it one.
  list_ = new PagedRowList;
  list_->column()->setContentsMargins(0, 0, 0, 0);
  // Tab goes from the search straight to the first row: the list itself is no stop.
  list_->setFocusPolicy(Qt::NoFocus);
  list_->column()->setSpacing(0);
  new SearchLead(search_, list_);
  body_->addWidget(list_);
  column->addWidget(body_, 1);

  connect(new_, &QPushButton::clicked, this, [this] {
    auto* page = new CategoriesPage(scope_, nullptr);
    page->setMaximumHeight(700);
    auto* dialog = new AppDialog(this, page, 600);
    dialog->setObjectName(QStringLiteral("CategoriesDialog"));
    QPointer<CategoryPickerBody> self(this);
    // The dialog may have changed the categories, so the list is read again however it was closed.
    connect(dialog, &ModalOverlay::closedWith, this, [self](const QVariant&, bool) {
      if (self) self->load();
    });
    dialog->present();
  });
  Q_UNUSED(theme);
  // Comes last because load and its answers use the stack, the message, the retry button and the
  // list made above.
  load();
}

// Runs at construction, on retry and after the categories dialog closes, so two reads can overlap.
// Each takes the next number and only the latest may touch the widgets: if read 2 starts before
// read 1 has answered, read 1's answer finds generation_ at 2 and is dropped, whether it succeeded
// or failed.
void CategoryPickerBody::load() {
  const int generation = ++generation_;
  body_->setCurrentIndex(0);
  QPointer<CategoryPickerBody> self(this);
  onUi(
      attempt([&] { return source_->listCategories(); }), this,
      [this, generation](const QList<CategoryEntity>& all) {
        if (generation != generation_) return;
        all_ = leafCategories(all);
        shown_ = all_;
        render();
      },
      [this, generation](const Failure&) {
        if (generation != generation_) return;
        message_->setText(QStringLiteral("No se pudieron cargar las categorías."));
        // render hides this button for an empty result, where trying again would not help, so a
        // failure has to show it again.
        retry_->show();
        body_->setCurrentIndex(1);
      });
}

void CategoryPickerBody::search(const QString& text) {
  // Always starts from all_, not from the last result, so that deleting a letter brings back the
  // rows it had ruled out.
  shown_ = filterCategories(all_, text);
  render();
}

void CategoryPickerBody::render() {
  if (shown_.isEmpty()) {
    list_->setRows(0, {});
    // An empty list has two causes, told apart by the search box: no text means there are no leaf
    // categories at all, text means that none matched.
    message_->setText(search_->text().isEmpty() ? QStringLiteral("No hay categorías.") : QStringLiteral("Sin resultados."));
    retry_->hide();
    body_->setCurrentIndex(1);
    return;
  }
  // The row builder keeps its own copy of the list, so a row it makes later still matches its
  // index even if shown_ has changed since.
  list_->setRows(int(shown_.size()), [this, shown = shown_](int index) -> QWidget* {
    const CategoryEntity& c = shown.at(index);
    // Copied out because the tap handler needs them after this builder call has returned.
    const QString id = c.id;
    const QString path = c.path;
    auto* row = new TappableCard([this, id, path] { Q_EMIT chosen(id, path); }, list_->rowsWidget());
    row->setObjectName(QStringLiteral("CategoryPickerRow"));
    row->setProperty("categoryId", id);
    row->setProperty("card", false);
    // The divider colour is written into the style sheet as a fixed value, so it has to be written
    // again when the theme changes. The selector names the row, which keeps the border off the
    // labels inside it.
    const auto paintRow = [row] {
      row->setStyleSheet(
          QStringLiteral("#CategoryPickerRow { border-bottom: 1px solid %1; }").arg(AppTheme::of(row).dividerColor().name()));
    };
    paintRow();
    redrawOnThemeChange(row, paintRow);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 8, 8, 8);
    line->addWidget(new QLabel(QStringLiteral("📁"), row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    // Names and paths as the server sent them: plain, one line each, cut to the sheet.
    QLabel* name = serverLine(c.name, row);
    name->setObjectName(QStringLiteral("CategoryName"));
    applyTextStyle(name, AppTextStyles::bodyMedium().withWeight(500));
    texts->addWidget(name);
    QLabel* sub = serverLine(c.path, row);
    sub->setObjectName(QStringLiteral("CategoryPath"));
    applyTextStyle(sub, AppTextStyles::productSub());
    setThemedTextColor(sub, [](const AppTheme& theme) { return theme.colors.onSurfaceVariant; });
    texts->addWidget(sub);
    line->addLayout(texts, 1);
    return row;
  });
  body_->setCurrentIndex(2);
}

void showCategoryPicker(Scope& scope, QWidget* context, std::function<void(std::optional<CategoryPickerResult>)> done) {
  auto* body = new CategoryPickerBody(scope);
  auto* sheet = new BottomSheet(context, body, SheetExtent{0.7, 0.4, 0.95});
  sheet->setObjectName(QStringLiteral("CategoryPickerSheet"));
  // Shared by the two handlers below: one fills it, the other reads it at closing. It stays empty
  // unless a row was chosen, so "Sin categoría" and a dismissed sheet both give the caller no
  // category.
  auto result = std::make_shared<std::optional<CategoryPickerResult>>();
  // The result is stored before the sheet is finished, because the closing handler reads it.
  QObject::connect(body, &CategoryPickerBody::chosen, sheet, [sheet, result](const QString& id, const QString& path) {
    *result = CategoryPickerResult{id, path};
    sheet->finishWith(id);
  });
  QObject::connect(body, &CategoryPickerBody::noneChosen, sheet, [sheet] { sheet->dismiss(); });
  QObject::connect(sheet, &ModalOverlay::closedWith, sheet,
                   [result, fn = std::move(done)](const QVariant&, bool) { fn(*result); });
  sheet->present();
}

}  // namespace morvia
