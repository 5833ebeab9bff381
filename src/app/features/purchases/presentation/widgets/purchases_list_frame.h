#pragma once
// The frame of the two list sections of the purchases module ("Órdenes", "Proveedores"):
// the page bar with the section's title, the primary action (in the bar on wide windows,
// floating otherwise), the search field, an optional chip row, the count line and a body
// that shows the list's state: a progress ring, the failure, the empty view, or the cards.
#include "core/widgets/list_state_view.h"
#include "features/purchases/presentation/widgets/purchase_icons.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace morvia {

class AppRouter;
class PageSkeleton;
class PagedRowList;
class SearchTextField;

enum class PurchasesTab { ordenes, proveedores };
QString purchasesTabTitle(PurchasesTab tab);

class PurchasesListFrame : public QWidget {
  Q_OBJECT
 public:
  using Shown = ListStateView::Shown;

  PurchasesListFrame(AppRouter& router, PurchasesTab tab, const QString& primaryLabel, const QString& searchHint,
                     std::function<void()> onPrimary, QWidget* parent = nullptr);

  SearchTextField* searchField() const { return search_; }
  QLabel* countLabel() const { return count_; }
  ListStateView* states() const { return body_; }
  Shown shown() const { return body_->shown(); }
  // The chip row under the search field (hidden with the count line while not loaded).
  void setChips(const QList<QWidget*>& chips);
  void setLoadedExtras(bool visible, const QString& countText);

  void showLoading();
  // The failure's text with "Reintentar", which runs `retry`.
  void showFailure(const QString& message, std::function<void()> retry);
  // No cards: an icon, the text and, when `action` is given, its button.
  void showEmpty(PurchaseIcon icon, const QString& text, const QString& action = {},
                 std::function<void()> onAction = {});
  // `count` cards, built a page at a time by `cardFor`, in a scrolling column. With
  // `samePlace` (the same query answered again: a refresh) the list keeps its place.
  void showCards(int count, std::function<QWidget*(int)> cardFor, bool samePlace);
  QWidget* cardsCanvas() const;
  PagedRowList* cardsList() const { return listArea_; }
  // F5, Ctrl+R and the bar's refresh button run `onRefresh`.
  void setOnRefresh(std::function<void()> onRefresh);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placePrimaryAction();

  AppRouter& router_;
  PurchasesTab tab_;
  QString primaryLabel_;
  std::function<void()> onPrimary_;
  std::optional<bool> desktop_;
  QVBoxLayout* outer_ = nullptr;
  PageSkeleton* skeleton_ = nullptr;
  QPointer<QPushButton> fab_;
  SearchTextField* search_ = nullptr;
  QWidget* chips_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  QLabel* count_ = nullptr;
  ListStateView* body_ = nullptr;
  std::function<void()> onRetry_;
  PagedRowList* listArea_ = nullptr;
  std::function<void()> onRefresh_;
};

// One line that asks for its whole text and ends in an ellipsis when given less room.
QLabel* elidedLine(const QString& text, QWidget* parent);

}  // namespace morvia
