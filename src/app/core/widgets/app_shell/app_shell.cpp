/*
 * Arranges a page either beside a fixed menu or alone with a menu that opens in a drawer. relayout
 * is where that choice is made: construction, new destinations, a new page, resizing and showing
 * all lead there, and it passes the result to the widgets inside through AppShellScope. Menus are
 * snapshots of the destinations and the route, so a change to either closes the drawer and forces
 * the fixed menu to be built again.
 */
#include "core/widgets/app_shell/app_shell.h"

#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_shell/app_shell_menu.h"
#include "core/widgets/small_views.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace morvia {

// ---- AppShellScope ----

AppShellScope::AppShellScope(AppShell* shell) : QObject(shell), shell_(shell) {}

// The shell decides whether anything happens: a wide layout, a single entry or a drawer already
// open make the call a no-op.
void AppShellScope::openMenu() const {
  if (shell_) shell_->openMenu();
}

// The search begins at the parent, so a shell passed as context gets the scope of a shell around
// it, not its own. The answer depends on the place in the widget tree and is null before a page is
// placed, so callers must ask again after a move.
AppShellScope* AppShellScope::maybeOf(const QWidget* context) {
  for (const QWidget* w = context ? context->parentWidget() : nullptr; w; w = w->parentWidget())
    if (auto* shell = qobject_cast<const AppShell*>(w)) return shell->shellScope();
  return nullptr;
}

// Both values are stored before the signal, so a slot that reads the scope sees the new pair.
void AppShellScope::update(bool hasMenu, bool wide) {
  if (hasMenu == hasMenu_ && wide == wide_) return;
  hasMenu_ = hasMenu;
  wide_ = wide;
  Q_EMIT changed();
}

// ---- ShellMenuDrawer ----

ShellMenuDrawer::ShellMenuDrawer(QWidget* context, AppShellMenu* menu) : ModalOverlay(context), menu_(menu) {
  panel()->setObjectName(QStringLiteral("AppSideDrawerFrame"));
  setContent(menu);
}

// Below 360 the 56 px strip wins over the full width: an area 400 wide gives 304, one of 320 gives
// 264, and one under 56 gives 0 rather than a negative width.
QRect ShellMenuDrawer::panelGeometry(const QRect& area) const {
  // The toolkit's standard drawer: 304 wide, leaving a strip of scrim on small windows.
  const int width = std::max(0, std::min(kWidth, area.width() - 56));
  return QRect(area.x(), area.y(), width, area.height());
}

// ---- AppShell ----

namespace {
// Covers one left corner of the page with the menu's colour outside a quarter circle,
// so the page looks rounded whatever the page itself paints there.
class CornerCap : public QWidget {
 public:
  CornerCap(bool top, QWidget* parent) : QWidget(parent), top_(top) {
    // The cap lies over the page, so clicks in the corner must pass through to what is below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(static_cast<int>(AppRadius::xl), static_cast<int>(AppRadius::xl));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = AppRadius::xl;
    QPainterPath outside;
    outside.addRect(QRectF(0, 0, r, r));
    QPainterPath round;
    // The centre lies on the cap's right edge, at the bottom for the top corner and at the top for
    // the bottom one. Subtracting the circle leaves just the outer left corner to fill.
    round.addEllipse(QPointF(r, top_ ? r : 0), r, r);
    p.fillPath(outside.subtracted(round), AppTheme::of(this).colors.surface);
  }

 private:
  bool top_;
};
}  // namespace

// The area of the page. Beside the fixed menu its left corners are rounded.
class AppShell::PageFrame : public QWidget {
 public:
  explicit PageFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AppShellPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    topCap_ = new CornerCap(true, this);
    bottomCap_ = new CornerCap(false, this);
    topCap_->hide();
    bottomCap_->hide();
  }
  void setRounded(bool rounded) {
    rounded_ = rounded;
    topCap_->setVisible(rounded);
    bottomCap_->setVisible(rounded);
    placeCaps();
  }
  bool rounded() const { return rounded_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::of(this).colors.scaffoldBackground);
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    placeCaps();
  }

 private:
  // The caps are not in the layout, so they are moved by hand. Raising them matters after
  // setChild, since a page added later would otherwise be stacked above them.
  void placeCaps() {
    topCap_->move(0, 0);
    bottomCap_->move(0, height() - bottomCap_->height());
    topCap_->raise();
    bottomCap_->raise();
  }

  bool rounded_ = false;
  // Plain widgets here: a member of a file-local type would give this class internal
  // linkage in a unity build.
  QWidget* topCap_ = nullptr;
  QWidget* bottomCap_ = nullptr;
};

AppShell::AppShell(AppRouter& router, QString title, QList<AppShellDestination> destinations, QString currentRoute,
                   QWidget* child, QWidget* parent)
    : QWidget(parent),
      router_(router),
      title_(std::move(title)),
      destinations_(std::move(destinations)),
      currentRoute_(std::move(currentRoute)),
      child_(child),
      scope_(new AppShellScope(this)) {
  setObjectName(QStringLiteral("AppShell"));
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(0);
  page_ = new PageFrame(this);
  // Adding the page to the layout makes it a child of the frame, which then deletes it with the
  // shell.
  if (child_) page_->layout()->addWidget(child_);
  row_->addWidget(page_, 1);
  relayout(true);
}

AppShell::~AppShell() { closeDrawer(); }

// An equal list keeps the present menu. Otherwise the relayout has to be forced, because the width
// has not changed and the rebuild would be skipped.
void AppShell::setDestinations(QList<AppShellDestination> destinations) {
  if (destinations == destinations_) return;
  destinations_ = std::move(destinations);
  closeDrawer();
  relayout(true);
}

void AppShell::setChild(QWidget* child, QString currentRoute) {
  if (child_ && child_ != child) {
    page_->layout()->removeWidget(child_);
    // The old page remains a child of the frame until the deferred deletion, so it is hidden now.
    // Deferring also lets a call made from one of its own handlers return first.
    child_->hide();
    child_->deleteLater();
  }
  child_ = child;
  if (child_) page_->layout()->addWidget(child_);
  currentRoute_ = std::move(currentRoute);
  closeDrawer();
  relayout(true);
}

AppShellMenu* AppShell::makeMenu(std::function<void()> onNavigate, QWidget* parent) {
  return new AppShellMenu(router_, destinations_, currentRoute_, title_, std::move(onNavigate),
                          QString::fromUtf8(kHomeLabel), QString::fromUtf8(kHomeRoute), parent);
}

void AppShell::relayout(bool force) {
  const bool wide = ListPrimaryAction::isDesktop(this);
  // Most resizes end here: nothing is done while the width class is the same and the fixed menu
  // exists exactly when it should. laidOut_ lets the first run through.
  if (!force && laidOut_ && wide == wide_ && (sideMenu_ != nullptr) == (wide && hasMenu())) return;
  laidOut_ = true;
  wide_ = wide;
  const bool fixedMenu = wide_ && hasMenu();

  // A forced run drops a menu that is still wanted too, as its rows cannot be changed; the next
  // block then builds the new one. Deletion is deferred because a click in this menu may have led
  // here.
  if (sideMenu_ && (!fixedMenu || force)) {
    row_->removeWidget(sideMenu_);
    sideMenu_->deleteLater();
    sideMenu_ = nullptr;
  }
  if (fixedMenu && !sideMenu_) {
    sideMenu_ = makeMenu({}, this);
    sideMenu_->setFixedWidth(kMenuWidth);
    row_->insertWidget(0, sideMenu_);
  }
  // The drawer belongs to the narrow layout only.
  if (wide_ || !hasMenu()) closeDrawer();
  page_->setRounded(fixedMenu);
  // Comes after the menu and the page frame are settled, so listeners react to the finished
  // layout.
  scope_->update(hasMenu(), wide_);
  update();
}

void AppShell::openMenu() {
  if (wide_ || !hasMenu() || drawer_) return;
  QPointer<AppShell> self(this);
  // The callback holds a guarded pointer, so a menu that outlives the shell does not call into it.
  auto* menu = makeMenu(
      [self] {
        if (self) self->closeDrawer();
      },
      nullptr);
  drawer_ = new ShellMenuDrawer(this, menu);
  drawer_->present();
}

void AppShell::closeDrawer() {
  if (drawer_) drawer_->dismiss();
  // Cleared at once, so the shell counts the drawer as closed and openMenu can present another
  // without waiting for the old object to go.
  drawer_ = nullptr;
}

void AppShell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void AppShell::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  relayout();
}

void AppShell::paintEvent(QPaintEvent*) {
  // The menu column stands on the surface colour.
  QPainter p(this);
  p.fillRect(rect(), AppTheme::of(this).colors.surface);
}

}  // namespace morvia
