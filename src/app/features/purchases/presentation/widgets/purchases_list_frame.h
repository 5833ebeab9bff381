#pragma once
// The frame of the two list sections of the purchases module ("Órdenes", "Proveedores"):
// the page bar with the section's title, the primary action (in the bar on wide windows,
// floating otherwise), the search field, an optional chip row, the count line and a body
// that shows a progress ring, a message with an icon and a button, or the cards.
#include "features/purchases/presentation/widgets/purchase_icons.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace morvia {

class AppRouter;
class PagedRowList;
class SearchTextField;

enum class PurchasesTab { ordenes, proveedores };
QString purchasesTabTitle(PurchasesTab tab);

class PurchasesListFrame : public QWidget {
  Q_OBJECT
 public:
  enum class Shown { loading, message, list };

  PurchasesListFrame(AppRouter& router, PurchasesTab tab, const QString& primaryLabel, const QString& searchHint,
                     std::function<void()> onPrimary, QWidget* parent = nullptr);

  SearchTextField* searchField() const { return search_; }
  QLabel* countLabel() const { return count_; }
  QLabel* messageText() const { return messageText_; }
  QPushButton* messageButton() const { return messageButton_; }
  Shown shown() const { return shown_; }
  // The chip row under the search field (hidden with the count line while not loaded).
  void setChips(const QList<QWidget*>& chips);
  void setLoadedExtras(bool visible, const QString& countText);

  void showLoading();
  // A message with an icon; `button` empty hides the button.
  void showMessage(PurchaseIcon icon, bool errorIcon, const QString& text, const QString& button, bool outlined,
                   std::function<void()> onButton);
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
  QPointer<QPushButton> fab_;
  SearchTextField* search_ = nullptr;
  QWidget* chips_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  QLabel* count_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QLabel* messageIcon_ = nullptr;
  QLabel* messageText_ = nullptr;
  QPushButton* messageButton_ = nullptr;
  std::function<void()> onMessageButton_;
  PagedRowList* listArea_ = nullptr;
  std::function<void()> onRefresh_;
  Shown shown_ = Shown::loading;
};

// One line that asks for its whole text and ends in an ellipsis when given less room.
QLabel* elidedLine(const QString& text, QWidget* parent);

}  // namespace morvia
