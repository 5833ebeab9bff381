#pragma once
// The overview of the organisation's prices: the general price card and one card per
// price list with the stores it applies to, a page of cards at a time; it opens the
// editor to create or edit a list. It writes nothing itself.
#include "features/price_lists/presentation/providers/price_list_providers.h"

#include <QtWidgets/QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace morvia {

class AppRouter;
class ListStateView;
class PagedRowList;
class Scope;

class PriceListsPage : public QWidget {
  Q_OBJECT
 public:
  PriceListsPage(Scope& scope, AppRouter& router, QWidget* parent = nullptr);

  // Opens the editor (a new list without id); once that page is left the lists are
  // fetched again, whether or not the editor changed anything.
  void open(const QString& listId = QString());
  // Fetches the stores and the lists again (the error view's "Reintentar").
  void retry();

  ListStateView* body() const { return body_; }
  // The column of cards (the general one first).
  PagedRowList* content() const { return cards_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render();
  QWidget* listCard(const PriceListEntity& list, const QList<StoreEntity>& orgStores, QWidget* parent);
  void watchReturn(int depth);

  AppRouter& router_;
  std::shared_ptr<PriceListsNotifier> lists_;
  std::shared_ptr<OrgStoresNotifier> stores_;
  ListStateView* body_ = nullptr;
  PagedRowList* cards_ = nullptr;
  QPushButton* fab_ = nullptr;
  QPushButton* barAction_ = nullptr;
  QMetaObject::Connection returnWatch_;
};

}  // namespace morvia
