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

// Both: the keys bound on `page`, and the button to put in its bar.
RefreshButton* refreshAction(QWidget* page, std::function<void()> onRefresh);

}  // namespace morvia
