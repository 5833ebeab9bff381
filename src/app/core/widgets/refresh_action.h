#pragma once
// Refresh in place for a list page: F5 and Ctrl+R anywhere in the page, and a refresh
// button for the page's bar, all running the page's reload. The page keeps its list
// and its scroll while the reload runs (see ListStateView and PagedRowList).
#include <QtWidgets/QToolButton>

#include <functional>

namespace morvia {

class RefreshButton : public QToolButton {
  Q_OBJECT
 public:
  explicit RefreshButton(std::function<void()> onRefresh, QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void paint();
};

// Binds F5 and Ctrl+R within `page` (keys its children leave unused) to `onRefresh`.
void bindRefreshKeys(QWidget* page, std::function<void()> onRefresh);

// Runs the refresh bound inside `page` (its list's, its shown tab's), as F5 would: a page
// shown again once the page pushed over it closes shows what that page changed. False
// when it has none.
bool refreshShownAgain(QWidget* page);

// Both: the keys bound on `page`, and the button to put in its bar.
RefreshButton* refreshAction(QWidget* page, std::function<void()> onRefresh);

}  // namespace morvia
