#pragma once
// The floating snack bar: a short message at the bottom of a window, 16 from its edges,
// with an optional action; it hides itself after a while. One per window: a new
// message replaces the one shown.
#include "core/providers/clock.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace morvia {

struct SnackBarAction {
  QString label;
  std::function<void()> onPressed;
};

class SnackBar : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kDefaultDurationMs = 4000;
  static constexpr int kMaxWidth = 560;

  // `clock` times the auto-hide (the system clock when none is given).
  static SnackBar* show(QWidget* context, const QString& text, std::optional<SnackBarAction> action = std::nullopt,
                        Clock* clock = nullptr, int durationMs = kDefaultDurationMs);
  // The snack bar shown on the context's window, if any.
  static SnackBar* current(QWidget* context);

  QString text() const;
  QPushButton* actionButton() const { return actionButton_; }
  // Hides and deletes it.
  void dismiss();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  SnackBar(QWidget* window, const QString& text, std::optional<SnackBarAction> action);
  void place();

  QLabel* label_ = nullptr;
  QPushButton* actionButton_ = nullptr;
  TimerHandle timer_;
};

}  // namespace morvia
