/*
 * Draws the icons and builds the small widgets that the developer pages share. An icon's SVG
 * fragment goes from body() through lineIconPixmap into a pixmap in the caller's colour and size,
 * which devIcon wraps and devIconButton places on a button. The card turns mouse and keyboard
 * input into one callback, and devPage ties a page's back button to the router. LoadStack switches
 * between its pages by fixed index, so the order in which its constructor adds them matters.
 */
#include "features/dev_tools/presentation/widgets/dev_tools_widgets.h"

#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_shell/app_shell_page_bar.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/page_skeleton.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {
// Returns bare SVG elements without the enclosing svg tag, with coordinates between 0 and 24. The
// switch has no default, which lets compilers warn when a new DevIcon has no case; the return
// after it covers values outside the enum.
const char* body(DevIcon icon) {
  switch (icon) {
    case DevIcon::database:
      return R"(<ellipse cx="12" cy="6" rx="7" ry="2.8"/><path d="M5 6V18C5 19.5 8.1 20.8 12 20.8S19 19.5 19 18V6M5 12C5 13.5 8.1 14.8 12 14.8S19 13.5 19 12"/>)";
    case DevIcon::update: return R"(<path d="M12 4V15M7.5 10.5L12 15L16.5 10.5M5 19.5H19"/>)";
    case DevIcon::logs: return R"(<path d="M6 3.5H15L19 7.5V20.5H6Z M15 3.5V7.5H19 M9 11.5H16 M9 14.5H16 M9 17.5H13"/>)";
    case DevIcon::certificate:
      return R"(<path d="M12 3L19 6V11.5C19 15.8 16 19.2 12 20.8C8 19.2 5 15.8 5 11.5V6Z M8.8 12L11.2 14.4L15.4 10"/>)";
    case DevIcon::chevron: return R"(<path d="M9.5 6L15.5 12L9.5 18"/>)";
    case DevIcon::trash:
      return R"(<path d="M4.5 7H19.5M9.5 7V4.5H14.5V7M6.5 7L7.5 20H16.5L17.5 7M10.5 11V16M13.5 11V16"/>)";
    case DevIcon::refresh: return R"(<path d="M19 12A7 7 0 1 1 16.5 6.6M19 4.5V9H14.5"/>)";
    case DevIcon::reset: return R"(<path d="M5 12A7 7 0 1 0 7.5 6.6M5 4.5V9H9.5M12 8.5V12.5"/>)";
    case DevIcon::clearAll: return R"(<path d="M5 7H19M5 12H13M5 17H11M15 14L20 19M20 14L15 19"/>)";
    case DevIcon::eye:
      return R"(<path d="M2.5 12C4.8 7.8 8.1 5.8 12 5.8S19.2 7.8 21.5 12C19.2 16.2 15.9 18.2 12 18.2S4.8 16.2 2.5 12Z"/><circle cx="12" cy="12" r="3"/>)";
    // The same outline as `eye`, with a diagonal stroke in place of the pupil, so toggling between
    // the two does not shift the shape.
    case DevIcon::eyeOff:
      return R"(<path d="M2.5 12C4.8 7.8 8.1 5.8 12 5.8S19.2 7.8 21.5 12C19.2 16.2 15.9 18.2 12 18.2S4.8 16.2 2.5 12Z M4 4L20 20"/>)";
    case DevIcon::save: return R"(<path d="M5 4H16L19 7V20H5Z M8 4V9H15V4 M8 20V14H16V20"/>)";
    case DevIcon::copy: return R"(<path d="M8.5 8.5H19.5V19.5H8.5Z M15.5 8.5V4.5H4.5V15.5H8.5"/>)";
  }
  return "";
}
}  // namespace

QPixmap devIconPixmap(DevIcon icon, const QColor& color, int size, qreal devicePixelRatio) {
  return lineIconPixmap(QString::fromLatin1(body(icon)), color, size, devicePixelRatio, 1.8);
}

QIcon devIcon(DevIcon icon, const QColor& color, int size) {
  QIcon result;
  // One pixmap, requested at a ratio of 2 whatever the screen; a caller that knows its screen's
  // ratio can use devIconPixmap directly.
  result.addPixmap(devIconPixmap(icon, color, size, 2.0));
  return result;
}

ClickableCard::ClickableCard(std::function<void()> onClick, QWidget* parent)
    : QFrame(parent), onClick_(std::move(onClick)) {
  setProperty("card", true);
  setCursor(Qt::PointingHandCursor);
  // A QFrame takes no focus by default, and without focus keyPressEvent would not be reached.
  setFocusPolicy(Qt::StrongFocus);
}

void ClickableCard::mouseReleaseEvent(QMouseEvent* event) {
  // Qt keeps sending mouse events to the widget that was pressed, so the release can lie outside
  // it. Dragging off the card cancels the click: on a card 200 wide, a release at x = 210 does
  // nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick_) onClick_();
  QFrame::mouseReleaseEvent(event);
}

void ClickableCard::keyPressEvent(QKeyEvent* event) {
  // Return, keypad Enter and Space act like a click and stop here. Other keys, and these too when
  // there is no callback, go to the base class, which lets them travel on to the parent.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && onClick_) {
    onClick_();
    return;
  }
  QFrame::keyPressEvent(event);
}

QToolButton* devIconButton(DevIcon icon, const QString& tooltip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setIcon(devIcon(icon, AppTheme::of(parent).colors.onSurface, 22));
  button->setIconSize(QSize(22, 22));
  button->setToolTip(tooltip);
  button->setAccessibleName(tooltip);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  // A 22-pixel icon in a 40-pixel square leaves 9 pixels of click area on each side.
  button->setFixedSize(40, 40);
  return button;
}

QWidget* devPage(AppRouter& router, const QString& title, QWidget* body, const QList<QWidget*>& actions,
                 const QString& fallback) {
  auto* page = new PageSkeleton(router, title, body, actions);
  // The router is captured by reference and must outlive the page; `fallback` is copied.
  page->pageBar()->setOnBack([&router, fallback] {
    if (router.canPop())
      router.pop();
    else
      router.go(fallback);
  });
  return page;
}

// The order of the addWidget calls fixes the indexes used below: 0 loading, 1 message, 2 content.
// A QStackedWidget shows the first page added, so a new stack starts on loading. Adding `content`
// also makes the stack its owner.
LoadStack::LoadStack(QWidget* content, QWidget* parent) : QStackedWidget(parent) {
  auto* loading = new QWidget(this);
  (new QVBoxLayout(loading))->addWidget(new BusyIndicator(40, 4, loading), 0, Qt::AlignCenter);
  addWidget(loading);
  auto* messagePage = new QWidget(this);
  auto* column = new QVBoxLayout(messagePage);
  column->setContentsMargins(24, 24, 24, 24);
  message_ = new QLabel(messagePage);
  message_->setObjectName(QStringLiteral("LoadMessage"));
  message_->setTextFormat(Qt::PlainText);
  message_->setWordWrap(true);
  message_->setAlignment(Qt::AlignCenter);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  applyTextStyle(message_, AppTextStyles::bodyMedium());
  column->addWidget(message_, 0, Qt::AlignCenter);
  addWidget(messagePage);
  addWidget(content);
}

// Only the visible page changes; the content widget stays in the stack and is shown again as it
// is.
void LoadStack::showLoading() { setCurrentIndex(0); }

void LoadStack::showMessage(const QString& text) {
  message_->setText(text);
  setCurrentIndex(1);
}

void LoadStack::showContent() { setCurrentIndex(2); }

}  // namespace morvia
