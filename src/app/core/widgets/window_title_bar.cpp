/*
 * Keeps a painted strip in step with the session: a change notice leads to render, which empties
 * and refills the row only when the signed-in answer differs from the last one. The status icon
 * and the bell come from functions in the shared parts, called while the group is built, whereas
 * the preferences function is looked up at the click. The logo, group and account pointers are
 * null while signed out and point to new widgets after each sign-in, so callers should not keep
 * them.
 */
#include "core/widgets/window_title_bar.h"

#include "core/providers/platform_providers.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_shell/shell_icons.h"
#include "core/widgets/morvia_logo.h"
#include "core/session/session_provider.h"
#include "platform/window_manager_service.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>

namespace morvia {

namespace {
constexpr int kLogoHeight = 22;

// The value is itself an optional: a state that loaded well but holds no session counts as signed
// out. The checks run in this order so that value() is read only when there is one.
bool hasSession(const SessionState& state) {
  return state.kind() == SessionState::Kind::Data && state.hasValue() && state.value().has_value();
}
}  // namespace

QColor WindowTitleBar::barColor() { return QColor(0x20, 0x1E, 0x1D); }

WindowTitleBar::WindowTitleBar(Scope& scope, QWidget* parent)
    : QWidget(parent),
      session_(scope.read(sessionProvider)),
      parts_(scope.read(windowBarPartsProvider)),
      windowManager_(platformService<platform::WindowManagerService>(scope, platform::service::windowManager)) {
  setObjectName(QStringLiteral("WindowTitleBar"));
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(12, 0, 8, 0);
  row_->setSpacing(4);
  connect(session_.get(), &NotifierBase::changed, this, &WindowTitleBar::render);
  render();
}

void WindowTitleBar::render() {
  const bool signedIn = hasSession(session_->state());
  // Equal answers return early, so the action widgets survive other session changes. rendered_
  // lets the first call through: signedIn_ starts false, and a signed-out start would otherwise
  // look already drawn.
  if (rendered_ && signedIn == signedIn_) return;
  rendered_ = true;
  signedIn_ = signedIn;

  while (QLayoutItem* item = row_->takeAt(0)) {
    // takeAt gives up the layout item but not its widget, so each is freed on its own. deleteLater
    // keeps a widget alive until its own handler has returned, should the change start there.
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  logo_ = nullptr;
  actions_ = nullptr;
  account_ = nullptr;

  if (signedIn_) {
    logo_ = new MorviaLogo(kLogoHeight, true, this);
    row_->addWidget(logo_, 0, Qt::AlignVCenter);
  }
  row_->addStretch(1);
  if (signedIn_) {
    actions_ = buildActions();
    row_->addWidget(actions_, 0, Qt::AlignVCenter);
  }
}

QWidget* WindowTitleBar::buildActions() {
  auto* group = new QWidget(this);
  group->setObjectName(QStringLiteral("WindowBarActions"));
  // A dark local theme, so the pieces draw light on the bar in either mode.
  applyThemeTo(group, AppTheme::dark());
  group->setAttribute(Qt::WA_NoSystemBackground);
  // Added after any sheet the group already has. The transparent background is tied to the group's
  // name, while the QToolButton rules reach every tool button inside it; radius 18 makes the
  // 36-wide account button's highlight a circle.
  group->setStyleSheet(group->styleSheet() +
                       QStringLiteral("QWidget#WindowBarActions { background: transparent; }"
                                      "QToolButton { background: transparent; border: none; border-radius: 18px; }"
                                      "QToolButton:hover { background-color: rgba(255, 255, 255, 0.10); }"
                                      "QToolButton:pressed { background-color: rgba(255, 255, 255, 0.16); }"));
  auto* row = new QHBoxLayout(group);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  // A bound function may also return null, and its piece is then left out.
  if (parts_->statusIcon)
    if (QWidget* icon = parts_->statusIcon(group)) row->addWidget(icon);
  if (parts_->notificationBell)
    if (QWidget* bell = parts_->notificationBell(group)) row->addWidget(bell);

  account_ = new QToolButton(group);
  account_->setObjectName(QStringLiteral("AccountButton"));
  account_->setIcon(shellIcon(QStringLiteral("account_circle"), Qt::white, 22));
  account_->setIconSize(QSize(22, 22));
  account_->setFixedSize(36, 36);
  account_->setToolTip(QStringLiteral("Mi cuenta"));
  account_->setAccessibleName(QStringLiteral("Mi cuenta"));
  account_->setCursor(Qt::PointingHandCursor);
  connect(account_, &QToolButton::clicked, this, [this] {
    // The bar lies outside the pages: what it opens goes over the whole window.
    if (parts_->showUserPreferences) parts_->showUserPreferences(window());
  });
  row->addWidget(account_);
  return group;
}

void WindowTitleBar::toggleMaximize() {
  // The QPointer turns null if the service is destroyed, and a double click then changes nothing.
  if (!windowManager_) return;
  if (windowManager_->isMaximized())
    windowManager_->unmaximize();
  else
    windowManager_->maximize();
}

void WindowTitleBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), barColor());
}

void WindowTitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    toggleMaximize();
    event->accept();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

}  // namespace morvia
