#include "core/widgets/app_shell/app_shell_page_bar.h"

#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_shell/app_shell.h"
#include "core/widgets/app_shell/shell_icons.h"
#include "core/widgets/page_skeleton.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

AppShellPageBar::AppShellPageBar(AppRouter& router, const QString& title, const QList<QWidget*>& actions,
                                 QWidget* parent)
    : QWidget(parent), router_(router) {
  setObjectName(QStringLiteral("AppBar"));
  setAttribute(Qt::WA_StyledBackground);
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(kPageInset, 0, kPageInset, 0);
  row_->setSpacing(8);
  title_ = new QLabel(title, this);
  title_->setTextFormat(Qt::PlainText);
  title_->setObjectName(QStringLiteral("AppBarTitle"));
  applyTextStyle(title_, AppTextStyles::pageTitle());
  row_->addWidget(title_, 1, Qt::AlignVCenter | Qt::AlignLeft);
  for (QWidget* action : actions)
    if (action) row_->addWidget(action, 0, Qt::AlignVCenter);
  attachScope();
}

QSize AppShellPageBar::sizeHint() const { return QSize(QWidget::sizeHint().width(), kHeight); }

bool AppShellPageBar::event(QEvent* event) {
  // The page is usually built before it is placed into its shell: look again once the
  // bar has a place in the widget tree.
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) attachScope();
  if (event->type() == QEvent::PaletteChange) paintIcon();  // the theme changed
  return QWidget::event(event);
}

void AppShellPageBar::attachScope() {
  AppShellScope* scope = AppShellScope::maybeOf(this);
  if (scope != scope_ || !rendered_) {
    if (scope_) disconnect(scope_, nullptr, this, nullptr);
    scope_ = scope;
    if (scope_) connect(scope_, &AppShellScope::changed, this, &AppShellPageBar::render);
    render();
  }
}

void AppShellPageBar::render() {
  rendered_ = true;
  Leading next = Leading::back;
  if (scope_ && scope_->hasMenu()) next = scope_->wide() ? Leading::none : Leading::menu;
  // The title, or the icon centred in the 40 px leading button, starts at the page inset,
  // whatever the bar's first rendering found (a bar built inside the shell starts there).
  const int iconPadding = (40 - 24) / 2;
  row_->setContentsMargins(next == Leading::none ? kPageInset : kPageInset - iconPadding, 0, kPageInset, 0);
  if (next == leading_ && (button_ != nullptr) == (next != Leading::none)) return;
  leading_ = next;
  if (button_) {
    row_->removeWidget(button_);
    button_->deleteLater();
    button_ = nullptr;
  }
  if (leading_ == Leading::none) return;
  button_ = new QToolButton(this);
  button_->setAutoRaise(true);
  button_->setIconSize(QSize(24, 24));
  button_->setFixedSize(40, 40);
  button_->setCursor(Qt::PointingHandCursor);
  if (leading_ == Leading::menu) {
    button_->setObjectName(QStringLiteral("PageBarMenuButton"));
    button_->setToolTip(QStringLiteral("Menú"));
    button_->setAccessibleName(QStringLiteral("Menú"));
    QPointer<AppShellScope> scope = scope_;
    connect(button_, &QToolButton::clicked, this, [scope] {
      if (scope) scope->openMenu();
    });
  } else {
    button_->setObjectName(QStringLiteral("PageBarBackButton"));
    button_->setAccessibleName(QStringLiteral("Volver"));
    connect(button_, &QToolButton::clicked, this, [this] {
      // Back returns to the page that opened this one (its refresh-on-return runs);
      // a page reached from the menu goes back to the home.
      if (onBack_)
        onBack_();
      else
        router_.back();
    });
  }
  paintIcon();
  row_->insertWidget(0, button_, 0, Qt::AlignVCenter);
}

void AppShellPageBar::paintIcon() {
  if (!button_) return;
  const QString icon = leading_ == Leading::menu ? QStringLiteral("menu") : QStringLiteral("arrow_back");
  button_->setIcon(shellIcon(icon, AppTheme::of(this).colors.onSurface, 24));
}

QWidget* underPageBar(AppRouter& router, const QString& title, QWidget* page) {
  auto* framed = new QWidget;
  auto* column = new QVBoxLayout(framed);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new AppShellPageBar(router, title, {}, framed));
  column->addWidget(page, 1);
  return framed;
}

}  // namespace morvia
