#include "core/widgets/refresh_action.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>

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

// Sees the keys the page's widgets leave unused (they travel up to the page), so the
// keys work wherever the keyboard is within the page, without the window being active.
class RefreshKeys : public QObject {
 public:
  RefreshKeys(QWidget* page, std::function<void()> onRefresh) : QObject(page), onRefresh_(std::move(onRefresh)) {
    page->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool f5 = key->key() == Qt::Key_F5 && key->modifiers() == Qt::NoModifier;
    const bool ctrlR = key->key() == Qt::Key_R && key->modifiers() == Qt::ControlModifier;
    if (!f5 && !ctrlR) return false;
    if (!key->isAutoRepeat() && onRefresh_) onRefresh_();
    key->accept();
    return true;
  }

 private:
  std::function<void()> onRefresh_;
};

}  // namespace

void bindRefreshKeys(QWidget* page, std::function<void()> onRefresh) { new RefreshKeys(page, std::move(onRefresh)); }

RefreshButton* refreshAction(QWidget* page, std::function<void()> onRefresh) {
  bindRefreshKeys(page, onRefresh);
  return new RefreshButton(std::move(onRefresh));
}

}  // namespace morvia
