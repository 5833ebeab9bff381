/*
 * Shows the categories as an expandable tree and edits them in a form that opens in a dialog. Both
 * widgets follow the same path: a user action calls their notifier, the notifier signals a change,
 * and render() redraws from its state. The selected category lives in the page notifier's loaded
 * state and becomes the parent of a new category, while the set of open branches lives in the page
 * itself. The page asks for its data when it is first shown. A form that saved or deleted emits
 * done(), which finishes its dialog, and the page's closing callback then refreshes the tree.
 */
#include "features/catalog/presentation/pages/categories_page.h"
#include "core/utils/number_text.h"

#include "core/providers/scope.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/form_row.h"
#include "core/widgets/growing_text_box.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/list_state_view.h"
#include "core/widgets/page_skeleton.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/server_text.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/overlays.h"
#include "core/widgets/snack_bar.h"
#include "features/catalog/domain/category_rules.h"
#include "features/catalog/presentation/providers/catalog_providers.h"
#include "features/catalog/presentation/providers/category_notifiers.h"
#include "features/catalog/presentation/widgets/catalog_form_parts.h"
#include "features/catalog/presentation/widgets/product_cards.h"

#include <QtCore/QPointer>
#include <QtGui/QIntValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

using CategoryTone = QColor (*)(const AppTheme&);
// The tones are functions of the theme, not colours, because setThemedTextColor takes the rule for
// a colour and not its present value.
QColor categoryMutedTone(const AppTheme& t) { return t.colors.onSurfaceVariant; }
QColor categoryInkTone(const AppTheme& t) { return t.colors.onSurface; }
QColor categoryPrimaryTone(const AppTheme& t) { return t.colors.primary; }
QColor categoryErrorTone(const AppTheme& t) { return t.colors.error; }
QColor categoryOnSelectionTone(const AppTheme& t) { return t.colors.onSecondaryContainer; }

// Plain text format matters because names, paths and descriptions pass through here: with QLabel's
// automatic format, a category called "<b>x</b>" would be rendered as markup.
QLabel* plain(const QString& text, const TextStyle& style, CategoryTone tone, const QString& name, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setTextFormat(Qt::PlainText);
  applyTextStyle(l, style);
  setThemedTextColor(l, tone);
  return l;
}

}  // namespace

// ---- form

CategoryFormPage::CategoryFormPage(Scope& scope, std::optional<CategoryEntity> category,
                                   std::optional<QString> parentId, QWidget* parent)
    : QWidget(parent),
      scope_(scope),
      notifier_(scope.read(categoryFormNotifierProvider)),
      category_(std::move(category)),
      parentId_(std::move(parentId)) {
  // category_ sets the mode for the life of the form: with a value it edits that category, without
  // one it creates a category under parentId_, or at the top level when that is empty too.
  setObjectName(QStringLiteral("CategoryFormPage"));
  // Stays empty for a new category, which has nothing to delete; render() therefore tests delete_
  // before using it. The callback may dereference category_ because it is made only when there is
  // one.
  std::optional<FormDeletion> deletion;
  if (category_)
    deletion = FormDeletion{QStringLiteral("categoría"), category_->name, QStringLiteral("La categoría quedará inactiva."),
                            QStringLiteral("ConfirmDeleteCategory"), [this] { notifier_->remove(category_->id); }};
  const FormColumn form = makeFormFrame(
      this, category_ ? QStringLiteral("Editar categoría") : QStringLiteral("Nueva categoría"), deletion, &delete_);
  QWidget* content = form.content;
  QVBoxLayout* column = form.column;
  if (category_ && !category_->path.isEmpty()) {
    auto* info = plain(QStringLiteral("⌥  ") + category_->path, AppTextStyles::productSub(), categoryMutedTone,
                       QStringLiteral("CategoryPathInfo"), content);
    info->setProperty("card", true);
    info->setContentsMargins(12, 8, 12, 8);
    column->addWidget(info);
  }
  auto name = makeFormTextField(QStringLiteral("Nombre *"), {}, "CategoryName", content);
  name_ = name->lineEdit();
  nameRow_ = name;
  column->addWidget(name);
  auto slug = makeFormTextField(QStringLiteral("Slug *"), QStringLiteral("Identificador legible (se genera automáticamente)"),
                                "CategorySlug", content);
  slug_ = slug->lineEdit();
  slugRow_ = slug;
  column->addWidget(slug);
  column->addWidget(makeFieldLabel(QStringLiteral("Descripción"), content));
  // Grows with the description: the form scrolls, not the box.
  description_ = new GrowingTextBox(content);
  description_->setObjectName(QStringLiteral("CategoryDescription"));
  column->addWidget(description_);
  auto order = makeFormTextField(QStringLiteral("Orden"), QStringLiteral("Menor número = aparece primero"),
                                 "CategoryOrder", content);
  order_ = order->lineEdit();
  orderRow_ = order;
  // The pattern also accepts an empty text and any number of digits, so it filters typing but does
  // not replace the check of the order in submit().
  order_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), order_));
  column->addWidget(order);
  // A new category gets no switch: active_ is tested for null wherever it is used, and submit()
  // then sends the category as active.
  if (category_) {
    active_ = makeFormSwitch(QStringLiteral("Categoría activa"),
                             QStringLiteral("Las categorías inactivas no aparecen en el listado"), "CategoryActive",
                             column, content);
  }
  submit_ = new QPushButton(category_ ? QStringLiteral("Guardar cambios") : QStringLiteral("Crear categoría"), content);
  submit_->setObjectName(QStringLiteral("SubmitCategory"));
  submit_->setProperty("variant", QStringLiteral("filled"));
  submit_->setAutoDefault(false);
  connect(submit_, &QPushButton::clicked, this, &CategoryFormPage::submit);
  column->addWidget(submit_);
  column->addStretch(1);

  // The fields are filled before the textChanged handlers below are connected. The other way
  // round, setting the stored name would already write a new slug, and setting the stored slug
  // would count as typed by hand.
  name_->setText(category_ ? category_->name : QString());
  slug_->setText(category_ ? category_->slug : QString());
  description_->setPlainText(category_ ? category_->description.value_or(QString()) : QString());
  order_->setText(category_ ? QString::number(category_->sortOrder) : QStringLiteral("0"));
  if (active_) active_->setChecked(category_->active);

  // The slug follows the name until the user changes the slug field; from then on the name leaves
  // it alone.
  connect(name_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (slugByHand_) return;
    // setText() emits textChanged before it returns, so the flag is up exactly while the slug
    // handler runs for this change. Without it, the first letter of the name would mark the slug
    // as typed by hand and stop the filling.
    fillingSlug_ = true;
    slug_->setText(categorySlug(text.trimmed()));
    fillingSlug_ = false;
  });
  // Clearing the slug field counts as a change by hand too, so an emptied slug is not filled again
  // from the name.
  connect(slug_, &QLineEdit::textChanged, this, [this] {
    if (!fillingSlug_) slugByHand_ = true;
  });
  connect(notifier_.get(), &NotifierBase::changed, this, &CategoryFormPage::render);
}

// scope_ is a reference used here, so the scope has to outlive the form.
CategoryFormPage::~CategoryFormPage() {
  // Each opening of the form starts idle.
  scope_.invalidate(categoryFormNotifierProvider);
}

// Checks all three fields before giving up, so that the user sees every error at once. Each
// setError() also runs for a valid field, with an empty text, which takes back the error of an
// earlier attempt.
void CategoryFormPage::submit() {
  const QString name = name_->text().trimmed();
  const QString slug = slug_->text().trimmed();
  nameRow_->setError(name.isEmpty() ? QStringLiteral("El nombre es obligatorio") : QString());
  slugRow_->setError(slug.isEmpty() ? QStringLiteral("El slug es obligatorio") : QString());
  const auto order = categoryOrderFromText(order_->text());
  const auto* refused = std::get_if<CategoryOrderRefused>(&order);
  orderRow_->setError(refused ? refused->message : QString());
  // Past this line `order` holds the number and not the refusal, which the std::get<int> below
  // relies on: it would throw otherwise.
  if (name.isEmpty() || slug.isEmpty() || refused) return;
  CategoryFields fields;
  fields.name = name;
  fields.slug = slug;
  // An edited category keeps the parent it has; parentId_ counts for a new one only.
  fields.parentId = category_ ? category_->parentId : parentId_;
  const QString description = description_->toPlainText().trimmed();
  // A description of nothing but spaces is left unset instead of being sent as an empty text.
  if (!description.isEmpty()) fields.description = description;
  fields.sortOrder = std::get<int>(order);
  fields.active = active_ ? active_->isChecked() : true;
  // The id tells the notifier which category to change; without one the fields describe a new
  // category. The outcome arrives through render().
  notifier_->save(category_ ? std::optional<QString>(category_->id) : std::nullopt, fields);
}

// Follows the save or deletion that is running. It never writes the text fields, so what the user
// typed is still there after a failure.
void CategoryFormPage::render() {
  // A copy and not a reference, since reset() below acts on the notifier's own state.
  const auto state = notifier_->state();
  const bool busy = state.kind == CatalogFormState::Kind::loading;
  // Disabling the button along with the fields also keeps a second click from sending the form
  // again while the first request runs.
  for (QWidget* w : std::initializer_list<QWidget*>{name_, slug_, description_, order_, submit_})
    w->setEnabled(!busy);
  if (active_) active_->setEnabled(!busy);
  if (delete_) delete_->setEnabled(!busy);
  submit_->setText(busy ? QStringLiteral("…")
                        : (category_ ? QStringLiteral("Guardar cambios") : QStringLiteral("Crear categoría")));
  // Saving and deleting end the same way. Nothing here touches the form after done(), and it
  // should stay so, because the receiver finishes the dialog that holds the form.
  if (state.kind == CatalogFormState::Kind::success || state.kind == CatalogFormState::Kind::deleted) {
    Q_EMIT done();
  } else if (state.kind == CatalogFormState::Kind::failure) {
    SnackBar::show(this, state.message, SnackBarKind::error);
    // The failure is cleared once its message is on screen, so that a later change signal does not
    // show it a second time.
    notifier_->reset();
  }
}

void openCategoryForm(Scope& scope, QWidget* context, std::optional<CategoryEntity> category,
                      std::optional<QString> parentId, std::function<void()> closed) {
  // Created without a parent and then handed to the dialog. The height limit applies to the form,
  // whose content scrolls when it is taller.
  auto* form = new CategoryFormPage(scope, std::move(category), std::move(parentId));
  form->setMaximumHeight(700);
  auto* dialog = openFormDialog(context, form, 600, std::move(closed), QStringLiteral("CategoryFormDialog"));
  // The dialog is the context object of the connection, so the lambda cannot run with a dialog
  // that has been destroyed.
  QObject::connect(form, &CategoryFormPage::done, dialog, [dialog] { dialog->finishWith(true); });
}

// ---- page

CategoriesPage::CategoriesPage(Scope& scope, AppRouter* router, QWidget* parent)
    : QWidget(parent), scope_(scope), notifier_(scope.read(categoriesNotifierProvider)) {
  setObjectName(QStringLiteral("CategoriesPage"));
  auto* body = new QWidget(this);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  count_ = plain(QString(), AppTextStyles::productSub(), categoryMutedTone, QStringLiteral("CategoryCount"), this);
  count_->setContentsMargins(16, 8, 16, 4);
  column->addWidget(count_);
  selectionBar_ = new QFrame(this);
  selectionBar_->setObjectName(QStringLiteral("SelectionBar"));
  // The style sheet holds a fixed colour, so it is written once now and again through
  // redrawOnThemeChange. The selector names the bar, which keeps the background off the label and
  // the button inside it.
  const auto paintSelectionBar = [bar = selectionBar_] {
    bar->setStyleSheet(QStringLiteral("#SelectionBar { background: %1; border-radius: 12px; }")
                           .arg(AppTheme::of(bar).colors.secondaryContainer.name()));
  };
  paintSelectionBar();
  redrawOnThemeChange(selectionBar_, paintSelectionBar);
  auto* selRow = new QHBoxLayout(selectionBar_);
  selRow->setContentsMargins(12, 6, 6, 6);
  selection_ = plain(QString(), AppTextStyles::bodyMedium(), categoryOnSelectionTone, QStringLiteral("SelectedParent"),
                     selectionBar_);
  selRow->addWidget(selection_, 1);
  auto* clear = makeFlatIconButton(QStringLiteral("✕"), QStringLiteral("Deseleccionar"), selectionBar_);
  clear->setObjectName(QStringLiteral("Deselect"));
  // Makes the same call as a tap on the selected row. The id is read from the state at the time of
  // the click, as the selection changes after this button is built.
  connect(clear, &QToolButton::clicked, this, [this] {
    if (const auto* l = std::get_if<CategoriesLoaded>(&notifier_->state()); l && l->selectedId)
      notifier_->select(*l->selectedId);
  });
  selRow->addWidget(clear);
  // The bar sits in a host widget that carries its margins; adding it to the host's layout makes
  // the host its parent, which render() counts on.
  auto* selHost = new QWidget(this);
  auto* selHostRow = new QHBoxLayout(selHost);
  selHostRow->setContentsMargins(16, 0, 16, 4);
  selHostRow->addWidget(selectionBar_);
  column->addWidget(selHost);

  tree_ = new PagedRowList;
  tree_->widget()->setObjectName(QStringLiteral("CategoryTree"));
  tree_->column()->setContentsMargins(8, 0, 8, 8);
  tree_->setEndPadding(88);
  tree_->column()->setSpacing(2);
  body_ = new ListStateView(tree_, QStringLiteral("▭\nAún no hay categorías.\nCrea la primera."),
                            [this] { notifier_->load(); }, this);
  column->addWidget(body_, 1);

  new_ = new QPushButton(QStringLiteral("Nueva categoría"), this);
  new_->setObjectName(QStringLiteral("NewCategory"));
  new_->setProperty("fab", true);
  const auto paintNew = [button = new_] {
    button->setIcon(appIcon(AppIcon::add, AppTheme::of(button).colors.onPrimaryContainer, 24));
  };
  paintNew();
  redrawOnThemeChange(new_, paintNew);
  new_->setAutoDefault(false);
  new_->setCursor(Qt::PointingHandCursor);
  // The parent is not passed here: openForm() takes it from the selection at the time of the
  // click.
  connect(new_, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
  auto* fabRow = new QHBoxLayout;
  fabRow->setContentsMargins(16, 8, 16, 16);
  fabRow->addStretch(1);
  fabRow->addWidget(new_);
  column->addLayout(fabRow);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The list stays (and its selection) while a refresh runs.
  auto refresh = [this] { notifier_->refresh(); };
  // With a router the page draws its own frame, with a title and a refresh action. Without one it
  // places the body alone and binds the refresh keys to the same callback.
  if (router) {
    outer->addWidget(
        new PageSkeleton(*router, QStringLiteral("Categorías"), body, {refreshAction(this, refresh)}, 0, this));
  } else {
    bindRefreshKeys(this, refresh);
    outer->addWidget(body);
  }

  // The signal reports later changes only, so one render() by hand shows the state the notifier
  // already has, which another user of the scope may have loaded.
  connect(notifier_.get(), &NotifierBase::changed, this, &CategoriesPage::render);
  render();
}

// Loads on the first show, so a page that is built but not yet shown asks for nothing. The flag
// records that the load was requested, not that it succeeded: showing the page again after a
// failure does not repeat it.
void CategoriesPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (loaded_) return;
  loaded_ = true;
  notifier_->load();
}

// remove() tells whether the id was there, so one call both closes an open branch and detects a
// closed one. The set holds ids and not nodes, so it stays valid when a refresh replaces the tree.
// Closing a branch leaves the ids of open branches below it, which reappear open with it.
void CategoriesPage::toggleExpanded(const QString& id) {
  if (!expanded_.remove(id)) expanded_.insert(id);
  render();
}

// Without a category the form creates one under the selected category; with one, no parent is
// looked up, since the form keeps the category's own.
void CategoriesPage::openForm(std::optional<CategoryEntity> category) {
  std::optional<QString> parent;
  if (!category)
    if (const auto* l = std::get_if<CategoriesLoaded>(&notifier_->state())) parent = l->selectedId;
  // The callback runs after this method has returned, possibly when the page is already destroyed;
  // the guarded pointer is null then and the refresh is skipped.
  QPointer<CategoriesPage> self(this);
  openCategoryForm(scope_, this, std::move(category), parent, [self] {
    if (self) self->notifier_->refresh();
  });
}

QWidget* CategoriesPage::tree() const { return tree_; }

// Redraws everything from the notifier's state and expanded_. The parts around the list come
// first, because they also have to be right in the loading, failure and empty cases, which return
// early.
void CategoriesPage::render() {
  const auto& state = notifier_->state();
  const auto* loaded = std::get_if<CategoriesLoaded>(&state);
  count_->setVisible(loaded != nullptr);
  // Looked up by id in the flat list, since the state keeps just the id. If no category has it,
  // this stays null and the page behaves as with no selection above the tree.
  const CategoryEntity* selected = nullptr;
  if (loaded && loaded->selectedId)
    for (const auto& c : loaded->categories)
      if (c.id == *loaded->selectedId) {
        selected = &c;
        break;
      }
  // Hides the host and not just the bar; otherwise the host's bottom margin would leave a gap
  // above the tree.
  selectionBar_->parentWidget()->setVisible(selected != nullptr);
  if (selected) selection_->setText(QStringLiteral("Padre seleccionado: ") + selected->name);
  new_->setText(selected ? QStringLiteral("Subcategoría de \"") + selected->name + QStringLiteral("\"")
                         : QStringLiteral("Nueva categoría"));
  if (std::holds_alternative<CategoriesLoading>(state)) {
    body_->showLoading();
    return;
  }
  if (const auto* failure = std::get_if<CategoriesFailure>(&state)) {
    body_->showFailure(failure->message);
    return;
  }
  // `loaded` is dereferenced from here on, so a state other than CategoriesLoaded has to return
  // above. The count covers the flat list, including categories inside closed branches, and so can
  // exceed the number of rows.
  count_->setText(countText(loaded->categories.size(), QStringLiteral("categoría"), QStringLiteral("categorías")));
  if (loaded->categories.isEmpty()) {
    body_->showEmpty();
    return;
  }
  // The rows of the open branches in order, each built when its page is reached: a tree of
  // thousands of categories costs a page of rows.
  struct Shown {
    // Points into the tree held by `roots` below and is valid only as long as that tree is.
    const CategoryNode* node = nullptr;
    int depth = 0;
  };
  // Rows are built later, when the notifier may already hold another state, so the tree is kept
  // here. Copying a QList shares its data, and const access keeps it from detaching, so the node
  // addresses stay put.
  auto roots = std::make_shared<const QList<CategoryNode>>(loaded->roots);
  auto rows = std::make_shared<QList<Shown>>();
  // Walks the tree depth first, each parent before its children. With A > B > C and only A open,
  // the rows are A at depth 0 and B at depth 1; C is skipped because B is closed. A std::function
  // is needed for the lambda to call itself.
  std::function<void(const QList<CategoryNode>&, int)> addRows = [&](const QList<CategoryNode>& nodes, int depth) {
    for (const auto& node : nodes) {
      rows->append(Shown{&node, depth});
      if (expanded_.contains(node.category.id)) addRows(node.children, depth + 1);
    }
  };
  addRows(*roots, 0);
  // The builder never names `roots`, yet must capture it: the pointers in `rows` lead into that
  // tree, and without the capture it would be freed when render() returns.
  tree_->setRows(int(rows->size()), [this, roots, rows, selectedId = loaded->selectedId](int index) -> QWidget* {
    const Shown& shown = (*rows)[index];
    const CategoryNode& node = *shown.node;
    const int depth = shown.depth;
    const CategoryEntity& c = node.category;
    // Comparing an empty optional with an id gives false, so no row is marked when nothing is
    // selected.
    const bool isSelected = selectedId == c.id;
    // The handlers below take this copy because a reference into the tree would last only as long
    // as the builder that holds it.
    const QString id = c.id;
    auto* row = new TappableCard([this, id] { notifier_->select(id); }, tree_->rowsWidget());
    row->setObjectName(QStringLiteral("CategoryRow"));
    row->setProperty("categoryId", id);
    row->setProperty("card", false);
    row->setProperty("selected", isSelected);
    if (isSelected) {
      const auto paintSelected = [row] {
        row->setStyleSheet(QStringLiteral("TappableCard { background: %1; border-radius: 10px; }")
                               .arg(AppTheme::of(row).colors.secondaryContainer.name()));
      };
      paintSelected();
      redrawOnThemeChange(row, paintSelected);
    }
    auto* line = new QHBoxLayout(row);
    // Each level indents by 28 pixels: depth 0 starts at 8, depth 1 at 36 and depth 2 at 64.
    line->setContentsMargins(16 + 28 * depth - 8, 4, 4, 4);
    line->setSpacing(8);
    if (!node.children.isEmpty()) {
      // Read when the row is built; toggleExpanded() renders again after each change, so the arrow
      // matches the rows listed below it.
      const bool open = expanded_.contains(id);
      auto* expand = makeFlatIconButton(open ? QStringLiteral("⌄") : QStringLiteral("›"),
                                        open ? QStringLiteral("Contraer") : QStringLiteral("Expandir"), row);
      expand->setObjectName(QStringLiteral("ExpandButton"));
      connect(expand, &QToolButton::clicked, this, [this, id] { toggleExpanded(id); });
      line->addWidget(expand);
    } else {
      auto* dot = plain(QStringLiteral("•"), AppTextStyles::productSub(), categoryMutedTone, QStringLiteral("LeafDot"), row);
      dot->setFixedWidth(kFlatIconButtonSize);  // the names line up with the expandable rows'
      dot->setAlignment(Qt::AlignCenter);
      line->addWidget(dot);
    }
    line->addWidget(plain(node.children.isEmpty() ? QStringLiteral("🏷") : QStringLiteral("📁"),
                          AppTextStyles::bodyMedium(), isSelected ? categoryPrimaryTone : categoryMutedTone,
                          QStringLiteral("CategoryIcon"), row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* nameRow = new QHBoxLayout;
    auto* name = plain(c.name, AppTextStyles::bodyMedium().withWeight(isSelected ? 600 : 500),
                       c.active ? categoryInkTone : categoryMutedTone, QStringLiteral("CategoryName"), row);
    setServerText(name, c.name);
    // With the Ignored policy the length of the name does not count towards the row's width: a
    // long one gets the space that is left instead of widening the tree.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nameRow->addWidget(name, 1);
    if (!c.active)
      nameRow->addWidget(plain(QStringLiteral("INACTIVA"), AppTextStyles::sectionLabel(), categoryErrorTone,
                               QStringLiteral("InactiveBadge"), row));
    texts->addLayout(nameRow);
    if (c.description && !c.description->isEmpty()) {
      auto* d = plain(*c.description, AppTextStyles::productSub(), categoryMutedTone,
                      QStringLiteral("CategoryDescription"), row);
      setServerText(d, *c.description);
      d->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      texts->addWidget(d);
    }
    line->addLayout(texts, 1);
    auto* edit = makeFlatIconButton(QStringLiteral("✎"), QStringLiteral("Editar"), row);
    edit->setObjectName(QStringLiteral("EditCategory"));
    // The whole category is copied for the form, for the same reason as the id above.
    const CategoryEntity copy = c;
    connect(edit, &QToolButton::clicked, this, [this, copy] { openForm(copy); });
    line->addWidget(edit);
    return row;
  }, tree_->place());
  // The first page at once, as the tree built whole had it.
  tree_->finishBuilding();
  // Comes last, so that the view leaves its loading or empty display when the first rows are
  // already in place.
  body_->showLoaded();
}

}  // namespace morvia
