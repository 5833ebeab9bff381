#pragma once
// Small status dots: an outlined pill with a dot and a label, and an icon button with
// a dot over its top-right corner.
#include "core/theme/app_tokens.h"
#include "core/widgets/app_icons.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QToolButton>

namespace morvia {

enum class StatusDotTone { ok, warning, neutral, error };

QColor statusDotColor(StatusDotTone tone, Brightness brightness);

// Tapping emits clicked(); the tooltip shows on hover.
class StatusDotPill : public QAbstractButton {
  Q_OBJECT
 public:
  StatusDotPill(const QString& label, const QString& tooltip, StatusDotTone tone, QWidget* parent = nullptr);
  void setTone(StatusDotTone tone);
  StatusDotTone tone() const { return tone_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  StatusDotTone tone_;
  bool hovered_ = false;
};

class StatusDotButton : public QToolButton {
  Q_OBJECT
 public:
  StatusDotButton(AppIcon icon, const QString& tooltip, StatusDotTone tone, QWidget* parent = nullptr);
  void setTone(StatusDotTone tone);
  StatusDotTone tone() const { return tone_; }
  // The colour of the ring around the dot: the background the button sits on (the app
  // bar's, which is the scaffold colour; the surface colour elsewhere).
  void setRingColor(const QColor& color);
  // Draws the button's icon in place of the kit icon it was given (a feature's own
  // glyph), now and again after every theme switch.
  void setIconDrawing(std::function<QIcon(const AppTheme&)> draw);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void paintIcon();

  AppIcon icon_;
  std::function<QIcon(const AppTheme&)> draw_;
  StatusDotTone tone_;
  std::optional<QColor> ring_;
};

}  // namespace morvia
