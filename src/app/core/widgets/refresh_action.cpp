#include "core/widgets/refresh_action.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

namespace morvia {

RefreshButton::RefreshButton(std::function<void()> onRefresh, QWidget* parent) : QToolButton(parent) {
  setObjectName(QStringLiteral("RefreshButton"));
  setToolTip(QStringLiteral("Actualizar"));
  setAccessibleName(QStringLiteral("Actualizar"));
  setAutoRaise(true);
  setFocusPolicy(Qt::TabFocus);
  // The size of the bars' other icon buttons, and one whose round focus ring Qt can draw.
  setFixedSize(40, 40);
  setIconSize(QSize(22, 22));
  paint();
  connect(this, &QToolButton::clicked, this, [onRefresh = std::move(onRefresh)] {
    if (onRefresh) onRefresh();
  });
}

void RefreshButton::changeEvent(QEvent* event) {
  QToolButton::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) paint();
}

void RefreshButton::paint() {
  setIcon(lineIconPixmap(QStringLiteral(R"(<path d="M20 12a8 8 0 1 1-2.3-5.7M20 4v5h-5" fill="none" stroke="C" stroke-width="2"/>)"),
                         AppTheme::of(this).colors.onSurface, 22, devicePixelRatioF()));
}

namespace {

// The refresh bound to a page: a child of the page, found from where the keyboard is.
class RefreshKeys : public QObject {
 public:
  RefreshKeys(QWidget* page, std::function<void()> onRefresh) : QObject(page), onRefresh_(std::move(onRefresh)) {}
  void run() const {
    if (onRefresh_) onRefresh_();
  }

 private:
  std::function<void()> onRefresh_;
};

// The page's refresh for the keyboard at `focus`: the one bound to the focused control or
// a widget around it; else, for the keyboard on what holds pages (a module's frame, the
// router's view, a page that has not put it in a field yet), the shown page's inside it;
// else, for the keyboard beside the page (the side menu), the page shown in its window.
// (The helpers have no meta-object of their own: they are found by their C++ type.)
const RefreshKeys* refreshFor(QWidget* focus) {
  for (QWidget* w = focus; w; w = w->parentWidget())
    for (QObject* child : w->children())
      if (auto* keys = dynamic_cast<const RefreshKeys*>(child)) return keys;
  if (!focus) return nullptr;
  for (QObject* child : focus->findChildren<QObject*>())
    if (auto* keys = dynamic_cast<const RefreshKeys*>(child); keys && static_cast<QWidget*>(keys->parent())->isVisible())
      return keys;
  // The keyboard beside the page (a module's side menu, the title bar): the page shown in
  // the same window.
  if (QWidget* window = focus->window(); window != focus)
    for (QObject* child : window->findChildren<QObject*>())
      if (auto* keys = dynamic_cast<const RefreshKeys*>(child); keys && static_cast<QWidget*>(keys->parent())->isVisible())
        return keys;
  return nullptr;
}

}  // namespace

bool refreshShownAgain(QWidget* page) {
  if (!page) return false;
  const RefreshKeys* keys = nullptr;
  for (QObject* child : page->children())
    if ((keys = dynamic_cast<const RefreshKeys*>(child))) break;
  if (!keys)
    for (QObject* child : page->findChildren<QObject*>())
      if (auto* found = dynamic_cast<const RefreshKeys*>(child); found && static_cast<QWidget*>(found->parent())->isVisible()) {
        keys = found;
        break;
      }
  if (!keys) return false;
  keys->run();
  return true;
}

namespace {

// One filter for the application: F5 and Ctrl+R that reached the window unused (no
// control of the page took them on the way up) run the refresh of the page the keyboard
// is in, wherever in it the keyboard is.
class RefreshKeyRoute : public QObject {
 public:
  using QObject::QObject;
  static void install() {
    static QPointer<RefreshKeyRoute> installed;
    if (!qApp || installed) return;
    installed = new RefreshKeyRoute(qApp);
    qApp->installEventFilter(installed);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
      return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
    const bool f5 = key->key() == Qt::Key_F5 && held == Qt::NoModifier;
    const bool ctrlR = key->key() == Qt::Key_R && held == Qt::ControlModifier;
    if (!f5 && !ctrlR) return false;
    auto* window = static_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != window) focus = window->focusWidget() ? window->focusWidget() : window;
    const RefreshKeys* keys = refreshFor(focus);
    if (!keys) return false;
    if (!key->isAutoRepeat()) keys->run();
    key->accept();
    return true;
  }
};

}  // namespace

// The keys work wherever the keyboard is in the page, and on what holds the page while it
// shows (a module's frame around it).
void bindRefreshKeys(QWidget* page, std::function<void()> onRefresh) {
  RefreshKeyRoute::install();
  new RefreshKeys(page, std::move(onRefresh));
}

RefreshButton* refreshAction(QWidget* page, std::function<void()> onRefresh) {
  bindRefreshKeys(page, onRefresh);
  return new RefreshButton(std::move(onRefresh));
}

}  // namespace morvia
