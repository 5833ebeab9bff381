#pragma once
// The overview of the organisation's prices: the general price card and one card per
// price list with the stores it applies to; it opens the editor to create or edit a
// list. It writes nothing itself.
#include "features/price_lists/presentation/providers/price_list_providers.h"

#include <QtWidgets/QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace morvia {

class AppRouter;
class ListStateView;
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
  QWidget* content() const { return content_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render();
  void watchReturn(int depth);

  AppRouter& router_;
  std::shared_ptr<PriceListsNotifier> lists_;
  std::shared_ptr<OrgStoresNotifier> stores_;
  ListStateView* body_ = nullptr;
  QWidget* content_ = nullptr;
  QVBoxLayout* cards_ = nullptr;
  QPushButton* fab_ = nullptr;
  QPushButton* barAction_ = nullptr;
  QMetaObject::Connection returnWatch_;
};

}  // namespace morvia
