#pragma once
// Small parts shared by the developer tools' pages: their line icons, a card that is one
// click target, an icon button with a tooltip, and the loading / message / content stack.
#include <QtCore/QString>
#include <QtGui/QIcon>
#include <QtWidgets/QFrame>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

#include <functional>

class QLabel;

namespace morvia {

class AppRouter;

enum class DevIcon { database, update, logs, certificate, chevron, trash, refresh, reset, clearAll, eye, eyeOff, save, copy };

QIcon devIcon(DevIcon icon, const QColor& color, int size = 24);
QPixmap devIconPixmap(DevIcon icon, const QColor& color, int size, qreal devicePixelRatio);

// A card (the theme's card frame) whose whole surface answers a left click.
class ClickableCard : public QFrame {
  Q_OBJECT
 public:
  ClickableCard(std::function<void()> onClick, QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<void()> onClick_;
};

// An icon-only button with its tooltip (also its accessible name).
QToolButton* devIconButton(DevIcon icon, const QString& tooltip, QWidget* parent);

// A tool page's bar over its body (a PageSkeleton): the bar's back button returns to the
// page it was pushed over, or goes to `fallback` when it was opened on its own.
QWidget* devPage(AppRouter& router, const QString& title, QWidget* body, const QList<QWidget*>& actions,
                 const QString& fallback);

// The body of a page that loads: a centred progress indicator, a centred message, or
// the content.
class LoadStack : public QStackedWidget {
  Q_OBJECT
 public:
  explicit LoadStack(QWidget* content, QWidget* parent = nullptr);
  void showLoading();
  void showMessage(const QString& text);
  void showContent();
  QLabel* message() const { return message_; }

 private:
  QLabel* message_ = nullptr;
};

}  // namespace morvia
