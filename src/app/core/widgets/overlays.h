#pragma once
// The three modal overlays built on ModalOverlay: the dialog frame, the bottom sheet
// (draggable between height limits) and the side drawer.
#include "core/widgets/modal_overlay.h"
#include "platform/future.h"

#include <optional>

namespace morvia {

// A centred panel with the dialog background, corner radius 24 and a soft shadow.
class AppDialog : public ModalOverlay {
  Q_OBJECT
 public:
  AppDialog(QWidget* context, QWidget* content, int maxWidth = 560);

 protected:
  QRect panelGeometry(const QRect& area) const override;

 private:
  int maxWidth_;
};

// Height limits of a draggable sheet, as fractions of the window's height.
struct SheetExtent {
  double initial = 0.7;
  double min = 0.4;
  double max = 0.95;
};

// The drag handle on top of a draggable sheet.
class SheetDragHandle : public QWidget {
  Q_OBJECT
 public:
  explicit SheetDragHandle(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {48, 22}; }

 Q_SIGNALS:
  void dragged(qreal dy);
  void released();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::optional<qreal> lastY_;
};

// A sheet rising from the bottom edge, at most 640 wide, top corners rounded 24.
// With an extent it starts at `initial` of the window height, can be dragged by its
// handle between `min` and `max` (a drag well below `min` dismisses it) and does not
// grow further, except that it is never shorter than its content squeezed as far as it
// goes (a form's rows), up to `max`; without one it takes its content's height, at most
// 95 % of the window.
class BottomSheet : public ModalOverlay {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 640;

  BottomSheet(QWidget* context, QWidget* content, std::optional<SheetExtent> extent = SheetExtent{});

  double fraction() const { return fraction_; }
  void setFraction(double fraction);
  const std::optional<SheetExtent>& extent() const { return extent_; }
  SheetDragHandle* dragHandle() const { return handle_; }

 protected:
  QRect panelGeometry(const QRect& area) const override;

 private:
  std::optional<SheetExtent> extent_;
  double fraction_ = 0;
  double dragFraction_ = 0;  // where the drag would put the sheet, unclamped
  SheetDragHandle* handle_ = nullptr;
};

// A full-height panel at the end (right) edge, 360 wide at most.
class SideDrawer : public ModalOverlay {
  Q_OBJECT
 public:
  SideDrawer(QWidget* context, QWidget* content, int width = 360);

 protected:
  QRect panelGeometry(const QRect& area) const override;

 private:
  int width_;
};

// Opens an overlay and gives its outcome: the value converted to T, or none when it
// was dismissed.
template <class T>
Future<std::optional<T>> presentForResult(ModalOverlay* overlay) {
  QFuture<std::optional<T>> result = resultOf<T>(overlay);
  overlay->present();
  return result;
}

}  // namespace morvia
