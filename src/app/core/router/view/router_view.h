#pragma once
#include "core/router/app_router.h"
#include "core/router/view/page_registry.h"

#include <QtCore/QPointer>
#include <QtWidgets/QStackedWidget>

namespace morvia {

// Shows the router's current page. Pages are rebuilt only when the location changes;
// a page kept on the stack below a pushed one keeps its state. Fade routes fade in;
// between two sections of one module the frame stays and only the page inside fades.
class RouterView : public QStackedWidget {
  Q_OBJECT
 public:
  RouterView(AppRouter& router, PageBuilder builder, QWidget* parent = nullptr);
  ~RouterView() override;

  QWidget* currentPage() const { return currentWidget(); }

 protected:
  // Escape that nothing on the page took (a search field clearing itself takes it) goes
  // back as the page's own back button would (sheets and dialogs close themselves).
  void keyPressEvent(QKeyEvent* event) override;
  // Sees fields show up in a page that holds the keyboard itself (see awaitFirstField).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();
  // A page that had no field when it opened (it was still loading) holds the keyboard
  // itself; the first field that shows up in it takes the keyboard, unless the user has
  // put it elsewhere by then.
  void awaitFirstField(QWidget* page);
  void stopAwaitingField();
  QWidget* errorPage(const RouterState& state);
  void fadeIn(QWidget* page);

  AppRouter& router_;
  PageBuilder builder_;
  // One widget per stack entry, parallel to the router's stack.
  QList<QPointer<QWidget>> pages_;
  QList<RouteMatch> shown_;
  QPointer<QWidget> error_;
  QPointer<QWidget> awaitingField_;
};

}  // namespace morvia
