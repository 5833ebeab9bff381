#pragma once
// What the people and roles pages do alike around their list: the cards of the items
// the search matches, and an item's form in its dialog, after which the list is asked
// again.
#include "core/providers/async_value.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/small_views.h"
#include "features/device/presentation/providers/loaded_value_notifier.h"
#include "features/users/presentation/widgets/users_widgets.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <functional>
#include <memory>
#include <optional>

namespace morvia {

class Scope;

// Fills `page` with its section frame around `list`: the bar's refresh and primary action
// (its floating twin named `fabName` on a narrow window); "Reintentar" asks for the items
// again, and a new query or answer draws the list again through `render`.
template <class Item>
void buildUsersListPage(QWidget* page, AppRouter& router, UsersTab tab, SearchableList* list,
                        const ListPrimaryAction& primary, const QString& fabName,
                        const std::shared_ptr<LoadedValueNotifier<QList<Item>>>& items, std::function<void()> render) {
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  const auto reload = [items] { items->reload(); };
  column->addWidget(new UsersModuleScaffold(router, tab, list,
                                            QList<QWidget*>{refreshAction(page, reload)} + primary.appBarActions(page),
                                            page));
  primary.fab(page)->setObjectName(fabName);
  list->onQueryChanged = render;
  list->onRetry = reload;
  QObject::connect(items.get(), &NotifierBase::changed, page, render);
  render();
}

// The list's state: its failure, "loading", or the cards `card` builds of the items
// `filter` keeps for the search.
template <class Item>
void showUsersCards(SearchableList* list, const AsyncValue<QList<Item>>& state,
                    QList<Item> (*filter)(const QList<Item>&, const QString&),
                    std::function<QWidget*(const Item&)> card) {
  if (state.hasError()) return list->showError(state.error());
  if (!state.hasValue()) return list->showLoading();
  const QList<Item> matching = filter(state.value(), list->query());
  list->showItems(state.value().size(), matching.size(),
                  [matching, card = std::move(card)](int i) -> QWidget* { return card(matching.at(i)); });
}

// `Form` (built over the scope for `item`, none for a new one) in its dialog over `host`;
// the list is asked again once the dialog closes, if it is still there.
template <class Form, class Item>
void openUsersForm(QWidget* host, Scope& scope, const UsersFormDialog& dialog,
                   const std::shared_ptr<LoadedValueNotifier<QList<Item>>>& list, const std::optional<Item>& item) {
  std::weak_ptr<LoadedValueNotifier<QList<Item>>> weak = list;
  openUsersFormDialog(
      host, dialog,
      [&](std::function<void(bool)> close) {
        auto* form = new Form(scope, item, std::move(close));
        return BuiltUsersForm{form, form->firstField()};
      },
      [weak] {
        if (auto items = weak.lock()) items->reload();
      });
}

}  // namespace morvia
