#pragma once
// The frame of a back-office module: its menu of sections in a fixed column beside the
// page on desktop windows (wider than 1024), in a drawer from the leading edge on
// narrower ones, and no menu at all when the module has a single entry.
#include "core/widgets/modal_overlay.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;

namespace morvia {

class AppRouter;
class AppShell;
class AppShellMenu;

// One menu entry. Entries with the same group are listed together under its name.
struct AppShellDestination {
  QString label;
  QString icon;  // a Material symbol name, drawn by shellIcon
  QString route;
  std::optional<QString> group;
  bool operator==(const AppShellDestination&) const = default;
};

// What a shell tells the pages inside it: whether it has a menu, whether the layout is
// wide, and how to open the menu. `changed` fires only when has-menu or wide changes.
class AppShellScope : public QObject {
  Q_OBJECT
 public:
  explicit AppShellScope(AppShell* shell);

  bool hasMenu() const { return hasMenu_; }
  bool wide() const { return wide_; }
  // Opens the shell's drawer when it has one (narrow layout with a menu).
  void openMenu() const;

  // The scope of the nearest shell around `context`, or null.
  static AppShellScope* maybeOf(const QWidget* context);

 Q_SIGNALS:
  void changed();

 private:
  friend class AppShell;
  void update(bool hasMenu, bool wide);

  QPointer<AppShell> shell_;
  bool hasMenu_ = false;
  bool wide_ = false;
};

// The menu's drawer: a panel sliding in from the leading (left) edge over a scrim.
class ShellMenuDrawer : public ModalOverlay {
  Q_OBJECT
 public:
  static constexpr int kWidth = 304;
  ShellMenuDrawer(QWidget* context, AppShellMenu* menu);
  AppShellMenu* menu() const { return menu_; }

 protected:
  QRect panelGeometry(const QRect& area) const override;

 private:
  AppShellMenu* menu_;
};

class AppShell : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMenuWidth = 236;
  static constexpr const char* kHomeLabel = "Inicio";
  static constexpr const char* kHomeRoute = "/home";

  AppShell(AppRouter& router, QString title, QList<AppShellDestination> destinations, QString currentRoute,
           QWidget* child, QWidget* parent = nullptr);
  ~AppShell() override;

  void setDestinations(QList<AppShellDestination> destinations);
  // Shows another page of the same module in this frame (the old one is deleted) and
  // marks its route in the menu; the frame itself stays as it is.
  void setChild(QWidget* child, QString currentRoute);
  const QList<AppShellDestination>& destinations() const { return destinations_; }
  const QString& title() const { return title_; }
  const QString& currentRoute() const { return currentRoute_; }
  QWidget* child() const { return child_; }

  // Two or more entries make a menu.
  bool hasMenu() const { return destinations_.size() > 1; }
  bool isWide() const { return wide_; }
  // The fixed menu column, present only in the wide layout with a menu.
  AppShellMenu* sideMenu() const { return sideMenu_; }
  // The drawer while it is open.
  ShellMenuDrawer* drawer() const { return drawer_; }
  AppShellScope* shellScope() const { return scope_; }

  // Opens the drawer; does nothing in the wide layout or without a menu.
  void openMenu();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  class PageFrame;
  void relayout(bool force = false);
  AppShellMenu* makeMenu(std::function<void()> onNavigate, QWidget* parent);
  void closeDrawer();

  AppRouter& router_;
  QString title_;
  QList<AppShellDestination> destinations_;
  QString currentRoute_;
  QWidget* child_;
  AppShellScope* scope_;
  QHBoxLayout* row_ = nullptr;
  PageFrame* page_ = nullptr;
  AppShellMenu* sideMenu_ = nullptr;
  QPointer<ShellMenuDrawer> drawer_;
  bool wide_ = false;
  bool laidOut_ = false;
};

}  // namespace morvia
