#pragma once
// The floating snack bar: a short message at the bottom of a window, 16 from its edges
// (raised above any button it would cover there), with an optional action; it hides itself after a while. One per window: a new
// message replaces the one shown. Its kind gives the background: neutral (the theme's
// snack bar colour), success (brand green), warning (amber) or error (red); the text
// stays readable (at least 4.5:1) on every kind in both themes.
#include "core/providers/clock.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QFrame>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace morvia {

enum class SnackBarKind { neutral, success, warning, error };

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
  // The same with a kind: `SnackBar::show(this, text, SnackBarKind::error)`.
  static SnackBar* show(QWidget* context, const QString& text, SnackBarKind kind,
                        std::optional<SnackBarAction> action = std::nullopt, Clock* clock = nullptr,
                        int durationMs = kDefaultDurationMs);

  // The colours of a kind in the light or dark theme.
  struct Colors {
    QColor background;
    QColor text;
    QColor action;
  };
  static Colors colorsFor(SnackBarKind kind, bool dark);
  // The snack bar shown on the context's window, if any.
  static SnackBar* current(QWidget* context);

  QString text() const;
  SnackBarKind kind() const { return kind_; }
  QLabel* textLabel() const { return label_; }
  QPushButton* actionButton() const { return actionButton_; }
  // Hides and deletes it.
  void dismiss();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  SnackBar(QWidget* window, const QString& text, SnackBarKind kind, std::optional<SnackBarAction> action);
  void place();

  QLabel* label_ = nullptr;
  QPushButton* actionButton_ = nullptr;
  SnackBarKind kind_ = SnackBarKind::neutral;
  TimerHandle timer_;
};

}  // namespace morvia
