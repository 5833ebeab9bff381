#pragma once
// The module menu: the module's title, the "Inicio" entry and the destinations, grouped
// under their group names. The entry of the current route is highlighted and cannot
// be tapped; tapping another entry replaces the current location.
#include "core/widgets/app_shell/app_shell.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QScrollArea>

#include <functional>

class QVariantAnimation;

namespace morvia {

// One pill-shaped menu row: icon and label. A selected row has no tap action.
class ShellMenuItem : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kHeight = 44;
  static constexpr int kAnimationMs = 200;

  ShellMenuItem(const QString& label, const QString& icon, bool selected, QWidget* parent = nullptr);

  bool isSelected() const { return selected_; }
  QString label() const { return text(); }
  // The background drawn now (animated towards the state's colour).
  QColor background() const { return background_; }
  // The label as drawn at the current width: one line, or two when one cannot hold it
  // ("Preferencias del", "sistema"); only what two lines cannot hold is elided.
  QStringList shownLines() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QFont labelFont() const;
  QRect labelRect() const;
  QColor targetBackground() const;
  void animateBackground();

  QString icon_;
  bool selected_;
  bool hovered_ = false;
  QColor background_;
  QVariantAnimation* animation_ = nullptr;
};

class AppShellMenu : public QScrollArea {
  Q_OBJECT
 public:
  AppShellMenu(AppRouter& router, QList<AppShellDestination> destinations, QString currentRoute, QString title,
               std::function<void()> onNavigate = {}, QString homeLabel = QString::fromUtf8(AppShell::kHomeLabel),
               QString homeRoute = QString::fromUtf8(AppShell::kHomeRoute), QWidget* parent = nullptr);

  // Every row in display order, "Inicio" first.
  QList<ShellMenuItem*> items() const { return items_; }
  ShellMenuItem* item(const QString& label) const;
  // The group headings shown, in order (without the title).
  QStringList groupHeadings() const { return headings_; }

 private:
  void addItem(QLayout* layout, const QString& label, const QString& icon, const QString& route, bool selected);

  AppRouter& router_;
  std::function<void()> onNavigate_;
  QList<ShellMenuItem*> items_;
  QStringList headings_;
};

}  // namespace morvia
