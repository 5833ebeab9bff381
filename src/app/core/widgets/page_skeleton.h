#pragma once
// The frame of a module's page: the shell's page bar (the title and the page's actions)
// over the page's body, transparent so that the module frame shows through. Every page
// bar keeps the same inset from the page's edges (`kPageInset`): its title (or the icon
// of its leading button) and its last action.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

namespace morvia {

class AppRouter;
class AppShellPageBar;

inline constexpr int kPageInset = 16;

class PageSkeleton : public QWidget {
  Q_OBJECT
 public:
  // With `maxBodyWidth`, the body is centred at most that wide; else it takes the width.
  PageSkeleton(AppRouter& router, const QString& title, QWidget* body, const QList<QWidget*>& actions = {},
               int maxBodyWidth = 0, QWidget* parent = nullptr);

  AppShellPageBar* pageBar() const { return bar_; }
  QWidget* body() const { return body_; }
  // Replaces the bar's actions (a page whose primary action depends on its state).
  void setActions(const QList<QWidget*>& actions);

 private:
  AppRouter& router_;
  QString title_;
  AppShellPageBar* bar_ = nullptr;
  QWidget* body_ = nullptr;
};

}  // namespace morvia
