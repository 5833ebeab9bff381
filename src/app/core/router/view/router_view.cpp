#include "core/router/view/router_view.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_shell/module_shell.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/focus_rules.h"
#include "core/widgets/initial_focus.h"
#include "core/widgets/refresh_action.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace morvia {

RouterView::RouterView(AppRouter& router, PageBuilder builder, QWidget* parent)
    : QStackedWidget(parent), router_(router), builder_(std::move(builder)) {
  setObjectName(QStringLiteral("RouterView"));
  connect(&router_, &NotifierBase::changed, this, &RouterView::render);
  // A focused control the page hides, deletes or disables (a bar button the narrow layout
  // folds away, a sheet's button that closed it) would hand the keyboard to the next one
  // in the window's chain, which may be the title bar's bell: the kit's focus rules keep
  // it in the page shown here.
  markFocusHome(this);
  // Every route change the user makes, by whatever button, key or link, asks before it
  // drops what the page shown here holds unsaved.
  // The change names what it keeps of the stack: a page it drops from under the shown one
  // (an edit a page was pushed over) is asked about too, and a push drops nothing.
  router_.setLeaveGuard([view = QPointer<RouterView>(this)](std::function<void()> proceed) {
    if (!view) {
      proceed();
      return;
    }
    QList<QWidget*> dropped;
    for (qsizetype i = std::max<qsizetype>(0, view->router_.keptByChange()); i < view->pages_.size(); ++i)
      if (view->pages_[i]) dropped << view->pages_[i].data();
    leaveRouteAfterAsking(view, dropped, std::move(proceed));
  });
  render();
}

RouterView::~RouterView() = default;

QWidget* RouterView::errorPage(const RouterState& state) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("RouterErrorPage"));
  auto* layout = new QVBoxLayout(page);
  const QString text = state.error == RouterState::Error::NotFound
                           ? QStringLiteral("Página no encontrada: %1").arg(state.errorLocation)
                           : QStringLiteral("Demasiadas redirecciones: %1").arg(state.errorLocation);
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setObjectName(QStringLiteral("RouterErrorText"));
  layout->addStretch();
  layout->addWidget(label, 0, Qt::AlignHCenter);
  layout->addStretch();
  return page;
}

namespace {
// Both routes show their page in the frame of the same module.
bool sameFrame(const RouteMatch& a, const RouteMatch& b) {
  return a.route && b.route && a.route->frame != RouteFrame::None && a.route->frame == b.route->frame &&
         a.route->moduleKey == b.route->moduleKey;
}

// Fades a page in by covering it with the colour behind it, less at each frame. Qt's
// opacity effect would render the whole page into a new offscreen picture for every
// frame, and again for every change inside the page while it fades (tiles and rows
// arriving), which on a page of many widgets costs more than a frame; under the cover
// each frame paints the page where it is, and a change only its own place.
class PageFadeCover final : public QWidget {
 public:
  explicit PageFadeCover(QWidget* page) : QWidget(page) {
    setObjectName(QStringLiteral("PageFadeCover"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(page->rect());
    page->installEventFilter(this);
    raise();
    show();
  }

  void setPageOpacity(qreal opacity) {
    opacity_ = opacity;
    update();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != parent()) return false;
    if (event->type() == QEvent::Resize) {
      setGeometry(parentWidget()->rect());
    } else if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child() != this) {
      // A part the page adds while it fades goes under the cover with the rest.
      QMetaObject::invokeMethod(this, [this] { raise(); }, Qt::QueuedConnection);
    }
    return false;
  }

  void paintEvent(QPaintEvent*) override {
    QColor behind = AppTheme::of(this).colors.scaffoldBackground;
    behind.setAlphaF(std::clamp(1.0 - opacity_, 0.0, 1.0));
    QPainter(this).fillRect(rect(), behind);
  }

 private:
  qreal opacity_ = 0.0;
};

}  // namespace

void RouterView::fadeIn(QWidget* page) {
  auto* cover = new PageFadeCover(page);
  auto* animation = new QVariantAnimation(cover);
  animation->setDuration(AppRouter::kFadeInMs);
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  connect(animation, &QVariantAnimation::valueChanged, cover,
          [cover](const QVariant& value) { cover->setPageOpacity(value.toReal()); });
  connect(animation, &QVariantAnimation::finished, cover, &QObject::deleteLater);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void RouterView::render() {
  const RouterState& state = router_.state();
  if (error_) {
    removeWidget(error_);
    error_->deleteLater();
  }
  if (state.error != RouterState::Error::None) {
    error_ = errorPage(state);
    addWidget(error_);
    setCurrentWidget(error_);
    return;
  }
  // The page shown until now (none for the view's first page, which does not fade): a
  // page that replaces the whole stack becomes the current one as it is added to the
  // emptied stack, and still fades in.
  const QWidget* before = currentWidget();
  // Keep the common prefix of the old and new stacks; rebuild the rest.
  qsizetype keep = 0;
  while (keep < shown_.size() && keep < state.stack.size() && shown_[keep] == state.stack[keep] && pages_[keep]) ++keep;
  // The keyboard leaves the page that goes: Qt would hand it to the next button in the
  // chain (the new page's refresh, say), and that is not where the user will act. The
  // new page then takes it below (its first field, or itself).
  if (keep < shown_.size() || keep < state.stack.size())
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) setFocus(Qt::OtherFocusReason);

  // Moving between two sections of one module keeps the module's frame: only the page
  // inside it is replaced, and it fades in.
  QWidget* innerFade = nullptr;
  if (keep == state.stack.size() - 1 && shown_.size() == state.stack.size() && pages_.last()) {
    auto* frame = qobject_cast<ModuleShell*>(pages_.last().data());
    const RouteMatch& next = state.stack.last();
    if (frame && sameFrame(shown_.last(), next) && frame->moduleKey() == next.route->moduleKey) {
      QWidget* page = builder_.buildPage(next);
      frame->showPage(page, next.matchedLocation);
      shown_.last() = next;
      keep = state.stack.size();
      innerFade = page;
    }
  }

  for (qsizetype i = pages_.size() - 1; i >= keep; --i) {
    if (pages_[i]) {
      removeWidget(pages_[i]);
      pages_[i]->deleteLater();
    }
    pages_.removeAt(i);
    shown_.removeAt(i);
  }
  for (qsizetype i = keep; i < state.stack.size(); ++i) {
    QWidget* page = builder_.build(state.stack[i]);
    addWidget(page);
    pages_.append(page);
    shown_.append(state.stack[i]);
  }
  if (pages_.isEmpty() || !pages_.last()) return;
  QWidget* top = pages_.last();
  // A page shown again once the page pushed over it closed (a product's detail over the
  // stock list) asks for its data again, as F5 would: what was changed there shows here.
  const bool shownAgain = keep == pages_.size() && before && before != top && !innerFade;
  const bool fade = before && before != top && shown_.last().route && shown_.last().route->kind == PageKind::Fade;
  setCurrentWidget(top);
  if (innerFade) {
    innerFade->show();
    fadeIn(innerFade);
  } else if (fade) {
    fadeIn(top);
  }
  // Typing goes to the page's first field once it is on screen.
  QPointer<QWidget> shown(innerFade ? innerFade : top);
  if (shownAgain) refreshShownAgain(top);
  stopAwaitingField();
  // A page without fields holds the focus itself (rather than leaving it on whatever
  // came next after the old page went), so Tab starts at its first control.
  QTimer::singleShot(0, this, [this, shown] {
    if (!shown || !shown->isVisible() || focusFirstField(shown)) return;
    QWidget* focused = QApplication::focusWidget();
    if (!focused || (focused != shown && !shown->isAncestorOf(focused))) shown->setFocus(Qt::OtherFocusReason);
    if (QApplication::focusWidget() == shown) awaitFirstField(shown);
  });
}

void RouterView::awaitFirstField(QWidget* page) {
  if (!awaitingField_) qApp->installEventFilter(this);
  awaitingField_ = page;
}

void RouterView::stopAwaitingField() {
  if (awaitingField_) qApp->removeEventFilter(this);
  awaitingField_ = nullptr;
}

bool RouterView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Show || !awaitingField_ || !watched->isWidgetType()) return false;
  QPointer<QWidget> page = awaitingField_;
  if (QApplication::focusWidget() != page) {
    stopAwaitingField();  // the user has moved on
    return false;
  }
  auto* shownNow = static_cast<QWidget*>(watched);
  if (!isTextField(shownNow) || !page->isAncestorOf(shownNow)) return false;
  stopAwaitingField();
  // Once the rest of the page has shown too, so the first field in tab order is taken.
  QTimer::singleShot(0, this, [page] {
    if (page && QApplication::focusWidget() == page) focusFirstField(page);
  });
  return false;
}

void RouterView::keyPressEvent(QKeyEvent* event) {
  // Escape, Alt+Left and Backspace outside a text field (which takes its own) mean back.
  const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
  const bool back = ((event->key() == Qt::Key_Escape || event->key() == Qt::Key_Backspace) && held == Qt::NoModifier) ||
                    (event->key() == Qt::Key_Left && held == Qt::AltModifier);
  if (!back) {
    QStackedWidget::keyPressEvent(event);
    return;
  }
  QWidget* page = currentWidget();
  // The page's back button knows what leaving means for it (asking before dropping an
  // edit, a section's parent); without one (a section beside its module's menu) the
  // router's way back applies: the page below, else the home.
  for (auto* back : page ? page->findChildren<QAbstractButton*>(QStringLiteral("PageBarBackButton")) : QList<QAbstractButton*>())
    if (back->isVisibleTo(page) && back->isEnabled()) {
      event->accept();
      back->click();
      return;
    }
  if (router_.canGoBack()) {
    event->accept();
    router_.back();
    return;
  }
  QStackedWidget::keyPressEvent(event);
}

}  // namespace morvia
