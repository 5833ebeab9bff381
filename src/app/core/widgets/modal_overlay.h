#pragma once
// The base of the shared modal overlays (dialog frame, bottom sheet, side drawer): a
// frameless window-modal dialog laid over the host window, with a scrim, and a themed
// panel placed by the subclass. Clicking the scrim or pressing Escape dismisses it
// (when dismissible); the content closes it with a value through finishWith.
// Overlays open without blocking (QDialog::open); the result arrives through
// closedWith, or as a future from resultOf.
#include "core/providers/on_ui.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QPointer>
#include <QtCore/QPromise>
#include <QtCore/QVariant>
#include <QtGui/QPixmap>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>

#include <memory>
#include <optional>

namespace morvia {

class ModalOverlay : public QDialog {
  Q_OBJECT
 public:
  // `context` is any widget of the host window (none: the primary screen).
  explicit ModalOverlay(QWidget* context);
  ~ModalOverlay() override;

  QFrame* panel() const { return panel_; }
  // Puts the content into the panel (the overlay takes ownership).
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }

  void setDismissible(bool dismissible) { dismissible_ = dismissible; }
  bool isDismissible() const { return dismissible_; }
  // A click on the scrim closes a dismissible overlay unless this is off (a form a stray
  // click beside it must not drop); Escape still closes it, or asks first.
  void setScrimDismisses(bool dismisses) { scrimDismisses_ = dismisses; }

  // Closes the overlay with a value; later calls do nothing.
  void finishWith(const QVariant& value);
  // Closes it without a value.
  void dismiss();
  // Shows the overlay over its host, window-modal, and returns at once, with the
  // keyboard on firstStop().
  void present();
  // Where the keyboard goes when the overlay opens: in a form, the field the content
  // chose or its first field; otherwise the button the content chose, its default
  // button or its first button, but never one that destroys or only closes.
  QWidget* firstStop() const;

  // The overlays now open, oldest first (for the tests and for closing them all).
  static QList<ModalOverlay*> openOverlays();

 Q_SIGNALS:
  // Emitted once, when the overlay closes; `value` is invalid without a result.
  void closedWith(const QVariant& value, bool hasValue);

 protected:
  // Where the panel goes inside the overlay's rectangle.
  virtual QRect panelGeometry(const QRect& area) const = 0;
  // The panel's rounded corners (its frame draws them): content that paints its own
  // background is cut to them too. Set before the content.
  void setCornerRadius(int radius, bool bottomCorners) {
    cornerRadius_ = radius;
    roundBottom_ = bottomCorners;
  }
  void relayout();
  QWidget* host() const { return host_; }

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int code) override;

 private:
  void followHost();
  void scheduleRelayout();
  // Without a compositing manager the scrim's window hides the host under black: the
  // overlay then paints the host's last frame under its scrim.
  void showHostBelow();
  // Paints the host's frame again once the host has painted.
  void followHostPaint();

  QPointer<QWidget> host_;
  bool paintsHost_ = false;
  QPixmap hostPicture_;  // the host drawn anew, where its store keeps no frame
  bool watchesHostWindow_ = false;
  bool hostPaintPending_ = false;
  QFrame* panel_ = nullptr;
  QWidget* content_ = nullptr;
  bool dismissible_ = true;
  bool scrimDismisses_ = true;
  bool finished_ = false;
  QVariant value_;
  bool hasValue_ = false;
  bool relayoutPending_ = false;
  int cornerRadius_ = 0;
  bool roundBottom_ = true;
};

// The overlay's outcome as a future: the value converted to T, or none when dismissed.
template <class T>
Future<std::optional<T>> resultOf(ModalOverlay* overlay) {
  auto promise = std::make_shared<QPromise<std::optional<T>>>();
  promise->start();
  QObject::connect(overlay, &ModalOverlay::closedWith, overlay, [promise](const QVariant& value, bool hasValue) {
    promise->addResult(hasValue && value.canConvert<T>() ? std::optional<T>(value.value<T>()) : std::nullopt);
    promise->finish();
  });
  return promise->future();
}

}  // namespace morvia
