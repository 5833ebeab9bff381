#pragma once
// The bar at the top of a module page: its leading element follows the shell around
// it (a back button to "/home" without a menu, a menu button in the narrow layout,
// nothing beside the fixed menu), then the title at the start and the actions at the end.
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace morvia {

class AppRouter;
class AppShellScope;

class AppShellPageBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 56;
  enum class Leading { none, back, menu };

  AppShellPageBar(AppRouter& router, const QString& title, const QList<QWidget*>& actions = {},
                  QWidget* parent = nullptr);

  Leading leading() const { return leading_; }
  // What the back button does instead of going to "/home" (pages pushed over another
  // page return to it).
  void setOnBack(std::function<void()> onBack) { onBack_ = std::move(onBack); }
  QToolButton* leadingButton() const { return button_; }
  QLabel* titleLabel() const { return title_; }

  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;

 private:
  void attachScope();
  void render();
  void paintIcon();

  AppRouter& router_;
  QPointer<AppShellScope> scope_;
  QHBoxLayout* row_ = nullptr;
  QLabel* title_ = nullptr;
  QToolButton* button_ = nullptr;
  Leading leading_ = Leading::none;
  std::function<void()> onBack_;
  bool rendered_ = false;
};

// A page that scrolls on its own, under a bar with the route's title: on narrow windows,
// where the module's menu column is hidden, the bar holds the button that opens it.
QWidget* underPageBar(AppRouter& router, const QString& title, QWidget* page);

}  // namespace morvia
