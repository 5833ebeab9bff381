#pragma once
// Small shared views of the list pages: the chip row, the responsive primary action,
// the section heading and the frame that limits a page's width on wide windows.
#include "core/widgets/app_icons.h"

#include <QtCore/QMargins>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace morvia {

class AppRouter;
class AppShellPageBar;

// A list card's badge: the item's kind as the icon `icon` draws (in the colour, at the
// size and pixel ratio it is given) on the primary container's colour, 40 px square with
// rounded corners, drawn again after a theme switch.
QLabel* makeCardBadge(std::function<QPixmap(const QColor& colour, int size, qreal ratio)> icon, QWidget* parent);
// "INACTIVO" in the error container's colours, beside the name of an inactive item.
QLabel* makeInactivePill(QWidget* parent);

// A checkable chip for a FilterChipBar.
QPushButton* makeFilterChip(const QString& label, bool checked = false, QWidget* parent = nullptr);

// Chips in one horizontally scrolling row (the wheel scrolls it too); a trailing
// button, when given, stays fixed after the row. A row wider than its room shows a thin
// scroll bar below the chips (the row grows by its height), and each edge with chips
// beyond it fades into the background ("ChipRowFadeStart", "ChipRowFadeEnd"), so a chip
// cut at the row's edge never reads as a whole one ("Categ").
class FilterChipBar : public QWidget {
  Q_OBJECT
 public:
  FilterChipBar(const QList<QWidget*>& chips, QWidget* trailing = nullptr, QMargins padding = QMargins(16, 8, 16, 8),
                QWidget* parent = nullptr);
  QScrollArea* scrollArea() const { return scroll_; }
  // The fades over the row's start and end; shown while chips lie beyond that edge.
  QWidget* startFade() const { return startFade_; }
  QWidget* endFade() const { return endFade_; }
  static constexpr int kFadeWidth = 32;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeFades();

  QScrollArea* scroll_ = nullptr;
  QWidget* startFade_ = nullptr;
  QWidget* endFade_ = nullptr;
  int chipsHeight_ = 0;
};

// The primary action of a list page: in the app bar on desktop windows (wider than
// 1024), as an extended floating button at the bottom-right corner otherwise.
struct ListPrimaryAction {
  QString label;
  std::function<void()> onPressed;
  AppIcon icon = AppIcon::add;

  static constexpr int kDesktopAbove = 1024;

  static bool isDesktop(const QWidget* context);
  // Bottom room of the list: 16 on desktop, else 88 (for the floating button).
  static int listBottomPadding(const QWidget* context);

  // A floating button over `context`, 16 from its bottom-right corner (it follows the
  // context's size), shown only while the window is not desktop-wide.
  QPushButton* fab(QWidget* context) const;
  // A filled button for the page's app bar, shown only while the window is desktop-wide.
  // Make both it and the floating one: each shows itself as the width crosses 1024.
  QList<QWidget*> appBarActions(QWidget* context) const;
  // A list page's top: the page bar titled `title` with this action in it takes the
  // place of what stands first in `column`, and this action's floating button over
  // `page` takes the place of `fab`; `before` go in the bar ahead of the action (a
  // refresh button). Returns the new bar.
  AppShellPageBar* placePageBar(AppRouter& router, const QString& title, QVBoxLayout* column,
                                QPointer<QPushButton>& fab, QWidget* page, const QList<QWidget*>& before = {}) const;
};

// A section heading in the section-label style and the muted colour, optionally
// followed by a divider line.
class SectionLabel : public QWidget {
  Q_OBJECT
 public:
  explicit SectionLabel(const QString& text, bool divider = false, QWidget* parent = nullptr);
  QLabel* label() const { return label_; }
  bool hasDivider() const { return divider_ != nullptr; }

 private:
  QLabel* label_ = nullptr;
  QWidget* divider_ = nullptr;
};

// Centres a page's content and limits its width (1100 by default). Its height follows the
// content's height for the width it gets, so wrapped text below a field keeps its room.
class DesktopConstrained : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 1100;
  explicit DesktopConstrained(QWidget* content, int maxWidth = kMaxWidth, QWidget* parent = nullptr);
  QWidget* content() const { return content_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QWidget* content_;
  int maxWidth_;
};

}  // namespace morvia
