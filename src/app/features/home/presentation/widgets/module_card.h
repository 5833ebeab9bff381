#pragma once
// A module card of the home and the grid that lays the cards out.
#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

class QVariantAnimation;

namespace morvia {

class DropShadow;

// Icon, title, subtitle and a forward arrow. The highlighted card (the point of sale)
// is filled with the brand green with white text; the others stand on the surface with
// the icon on the brand tint. Under the mouse a card rises with a stronger shadow.
class ModuleCard : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kHeight = 132;
  static constexpr int kHoverMs = 150;

  ModuleCard(const QString& icon, const QString& title, const QString& subtitle, bool highlighted,
             QWidget* parent = nullptr);

  QString title() const { return text(); }
  const QString& subtitle() const { return subtitle_; }
  bool isHighlighted() const { return highlighted_; }
  bool isHovered() const { return hovered_; }

  QSize sizeHint() const override { return {220, kHeight}; }
  QSize minimumSizeHint() const override { return {120, kHeight}; }
  // kHeight, or taller where the subtitle wraps onto more lines at `width`: the subtitle
  // wraps rather than being cut short.
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  // The title and every line of the subtitle show whole at the card's size.
  bool showsWholeText() const;
  // Where the title is painted: at one height in every card, whatever its subtitle.
  QRect titleRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void animateLift(bool up);
  int subtitleHeight(int width) const;

  QString icon_;
  QString subtitle_;
  bool highlighted_;
  bool hovered_ = false;
  qreal lift_ = 0;  // 0 at rest, 1 hovered
  QPointer<DropShadow> shadow_;
  QVariantAnimation* animation_ = nullptr;
};

// Cells of equal width in rows: 4 columns when the grid is at least 600 wide, else 2.
// The last row keeps its empty cells, so every cell has the same width; every cell has
// the height the tallest one asks for at that width.
class ModuleGrid : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWideFrom = 600;
  static constexpr int kGap = 16;
  static constexpr int kShadowRoom = 20;  // below the last row, so its cards' shadows show

  explicit ModuleGrid(const QList<QWidget*>& cells, int cellHeight = ModuleCard::kHeight, QWidget* parent = nullptr);

  static int columnsFor(int width) { return width >= kWideFrom ? 4 : 2; }
  int columns() const { return columnsFor(width()); }
  const QList<QWidget*>& cells() const { return cells_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();
  int cellHeightAt(int width) const;

  QList<QWidget*> cells_;
  int cellHeight_;
};

}  // namespace morvia
