/*
 * Shows a list of items under a search field and turns the row picked into a Future. One
 * constructor takes a fixed list and narrows it locally; the other hands the text to a search
 * function through ask and shows what comes back. Both fill the rows through render, which records
 * in shown_ the item behind each row, so that chooseRow can emit an index into items_ and not a
 * row number. The two pick functions put the sheet in a BottomSheet and settle a promise once the
 * overlay reports that it closed.
 */
#include "features/promotions/presentation/widgets/searchable_list_sheet.h"

#include "core/providers/on_ui.h"
#include "core/widgets/overlays.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/server_text.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

// With no items the constructor stops at the message: field_ and list_ stay null, and so do
// searchField() and list().
SearchableListSheet::SearchableListSheet(const QString& title, const QString& emptyText, QList<SheetItem> items,
                                         QWidget* parent)
    : QWidget(parent), items_(std::move(items)), emptyText_(emptyText) {
  buildFrame(title);
  if (items_.isEmpty()) {
    message_->setText(emptyText);
    layout()->addWidget(message_);
    return;
  }
  buildList();
  connect(field_, &SearchTextField::changed, this, &SearchableListSheet::render);
  render(QString());
}

SearchableListSheet::SearchableListSheet(const QString& title, const QString& emptyText, BySearch, Search search,
                                         QWidget* parent)
    : QWidget(parent), search_(std::move(search)), emptyText_(emptyText) {
  buildFrame(title);
  buildList();
  connect(field_, &SearchTextField::changed, this, &SearchableListSheet::ask);
  ask(QString());
}

// Creates message_ but leaves it out of the layout, since its place differs: alone under the
// heading for an empty list, below the rows otherwise.
QLabel* SearchableListSheet::buildFrame(const QString& title) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 8, 20, 20);
  column->setSpacing(12);
  auto* heading = new QLabel(title, this);
  heading->setProperty("role", QStringLiteral("headerTitle"));
  column->addWidget(heading);
  message_ = new QLabel(this);
  message_->setProperty("muted", true);
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  return heading;
}

void SearchableListSheet::buildList() {
  // The cast needs the QVBoxLayout that buildFrame installs, so buildFrame must run first.
  auto* column = static_cast<QVBoxLayout*>(layout());
  field_ = new SearchTextField(QStringLiteral("Buscar"), /*autofocus=*/true, this);
  column->addWidget(field_);
  // For fixed items the minimum height follows their count: three give 44 * 3 + 8 = 140, and from
  // eight on (44 * 8 + 8) the cap of 360 holds.
  list_ = new QListWidget(this);
  list_->setFrameShape(QFrame::NoFrame);
  // A search's answers come later and change in length: it keeps the tallest room.
  list_->setMinimumHeight(search_ ? 360 : std::min<int>(360, 44 * static_cast<int>(items_.size()) + 8));
  column->addWidget(list_, 1);
  column->addWidget(message_);
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { chooseRow(list_->row(item)); });
}

void SearchableListSheet::ask(const QString& query) {
  // Answers may arrive out of order. If "a" is asked as generation 2 and "ab" as 3, a late answer
  // or failure of 2 no longer equals generation_ and is ignored.
  const int generation = ++generation_;
  onUi(
      search_(query), this,
      [this, generation, query](const QList<SheetItem>& found) {
        if (generation != generation_) return;
        items_ = found;
        // The search has already applied the query; passing it to render would filter the answer
        // again by label.
        render(QString());
        // Must follow render, which has just written "Sin resultados" for the empty list.
        if (items_.isEmpty() && query.trimmed().isEmpty()) message_->setText(emptyText_);
      },
      reportFailure(QStringLiteral("[Promociones] búsqueda de la lista"), [this, generation](const Failure& failure) {
        if (generation != generation_) return;
        // Drops the previous answer's rows, so none of them can be chosen under the error text.
        items_.clear();
        render(QString());
        message_->setText(failure.message());
      }));
}

QList<SheetItem> SearchableListSheet::filter(const QList<SheetItem>& items, const QString& query) {
  const QString q = query.trimmed().toLower();
  if (q.isEmpty()) return items;
  QList<SheetItem> out;
  for (const auto& item : items)
    if (item.label.toLower().contains(q)) out.append(item);
  return out;
}

void SearchableListSheet::render(const QString& query) {
  const QString q = query.trimmed().toLower();
  shown_.clear();
  list_->clear();
  for (int i = 0; i < items_.size(); ++i) {
    // The same test as filter(), repeated because render needs positions and not copies; change
    // both together.
    if (!q.isEmpty() && !items_[i].label.toLower().contains(q)) continue;
    shown_.append(i);
    // One capped line: a name of the server's may be a megabyte long, with line breaks.
    auto* row = new QListWidgetItem(serverChoice(items_[i].label), list_);
    row->setSizeHint(QSize(0, 44));
  }
  message_->setText(shown_.isEmpty() ? QStringLiteral("Sin resultados") : QString());
  message_->setVisible(shown_.isEmpty());
  list_->setVisible(!shown_.isEmpty());
}

// isHidden reads the label's own flag, which render sets, so the message is reported even while
// the sheet itself is not on screen.
QString SearchableListSheet::message() const { return message_->isHidden() ? QString() : message_->text(); }

QStringList SearchableListSheet::rowLabels() const {
  QStringList out;
  for (int i : shown_) out.append(items_[i].label);
  return out;
}

SheetItem SearchableListSheet::offered(int index) const {
  return index >= 0 && index < items_.size() ? items_[index] : SheetItem{};
}

void SearchableListSheet::chooseRow(int row) {
  if (row < 0 || row >= shown_.size()) return;
  // If only the third item matches, shown_ is [2] and row 0 emits 2.
  Q_EMIT chosen(shown_[row]);
}

Future<std::optional<SheetItem>> pickFromList(QWidget* context, const QString& title, const QString& emptyText,
                                               const QList<SheetItem>& items) {
  auto* sheet = new SearchableListSheet(title, emptyText, items);
  auto* overlay = new BottomSheet(context, sheet, std::nullopt);
  // QPromise can only be moved; the shared pointer lets the closing handler hold it after this
  // function returns.
  auto promise = std::make_shared<QPromise<std::optional<SheetItem>>>();
  promise->start();
  QObject::connect(sheet, &SearchableListSheet::chosen, overlay, [overlay](int index) { overlay->finishWith(index); });
  QObject::connect(overlay, &ModalOverlay::closedWith, overlay, [promise, items](const QVariant& value, bool hasValue) {
    // A dismissal becomes -1, which fails the range check below and gives nullopt.
    const int index = hasValue ? value.toInt() : -1;
    promise->addResult(index >= 0 && index < items.size() ? std::optional<SheetItem>(items[index]) : std::nullopt);
    promise->finish();
  });
  QFuture<std::optional<SheetItem>> result = promise->future();
  overlay->present();
  return result;
}

Future<std::optional<SheetItem>> pickFromSearch(QWidget* context, const QString& title, const QString& emptyText,
                                                SearchableListSheet::Search search) {
  auto* sheet = new SearchableListSheet(title, emptyText, SearchableListSheet::BySearch{}, std::move(search));
  auto* overlay = new BottomSheet(context, sheet, std::nullopt);
  auto promise = std::make_shared<QPromise<std::optional<SheetItem>>>();
  promise->start();
  // The answer shown changes with each query: the row's item goes with the choice.
  QObject::connect(sheet, &SearchableListSheet::chosen, overlay, [overlay, sheet](int index) {
    const SheetItem item = sheet->offered(index);
    overlay->finishWith(QStringList{item.id, item.label});
  });
  QObject::connect(overlay, &ModalOverlay::closedWith, overlay, [promise](const QVariant& value, bool hasValue) {
    // A choice carries exactly two texts, id and label; a dismissal leaves the list empty and
    // gives nullopt.
    const QStringList chosen = hasValue ? value.toStringList() : QStringList{};
    promise->addResult(chosen.size() == 2 ? std::optional<SheetItem>(SheetItem{chosen[0], chosen[1]}) : std::nullopt);
    promise->finish();
  });
  QFuture<std::optional<SheetItem>> result = promise->future();
  // Presented last, with the handlers connected and the future taken, so that no close can be
  // missed.
  overlay->present();
  return result;
}

}  // namespace morvia
