#pragma once
// The price views that the catalogue screens embed for one product or service: the
// tab that shows its general price and its price in every list, and the note under a
// form's price field that names the lists that keep a price of their own.
#include "features/price_lists/presentation/providers/price_list_providers.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace morvia {

class AppRouter;
class PagedRowList;
class ModulePermissionsNotifier;
class Scope;

class ItemPricesTab : public QWidget {
  Q_OBJECT
 public:
  ItemPricesTab(Scope& scope, AppRouter& router, const PriceItemRef& ref, int64_t generalCents,
                const QString& unitSuffix, QWidget* parent = nullptr);

  QStackedWidget* body() const { return body_; }
  // The list tiles shown, in order (for the tests).
  QList<QWidget*> listTiles() const;

 private:
  void render();

  AppRouter& router_;
  PriceItemRef ref_;
  int64_t generalCents_;
  QString unitSuffix_;
  std::shared_ptr<ItemListPricesNotifier> prices_;
  std::shared_ptr<OrgStoresNotifier> stores_;
  std::shared_ptr<ModulePermissionsNotifier> permissions_;
  QStackedWidget* body_ = nullptr;
  QLabel* failed_ = nullptr;
  PagedRowList* rows_ = nullptr;
  // The list tiles built so far.
  QList<QPointer<QWidget>> tiles_;
};

class ListPricesNote : public QWidget {
  Q_OBJECT
 public:
  ListPricesNote(Scope& scope, const PriceItemRef& ref, QWidget* parent = nullptr);
  QString text() const;

 private:
  void render();
  std::shared_ptr<ItemListPricesNotifier> prices_;
  QLabel* icon_ = nullptr;
  QLabel* text_ = nullptr;
};

}  // namespace morvia
