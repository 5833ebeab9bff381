#pragma once
// A soft shadow beneath a rounded widget, drawn without a graphics effect. A graphics
// effect renders its widget with every child into an offscreen picture and blurs it
// again on each repaint of anything inside (a cart line, a typed letter); this shadow
// is a sibling widget stacked just under its target, transparent to the mouse, which
// follows the target's geometry, visibility, parent and stacking, and draws a blurred
// rounded rectangle cut from a nine-slice picture made once per look. It goes away
// with its target.
#include "core/theme/app_tokens.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

namespace morvia {

struct AppTheme;

class DropShadow : public QWidget {
  Q_OBJECT
 public:
  // The shadow's colour, offset and blur radius for the theme in force; read now, after
  // every theme switch and on refresh().
  using Look = std::function<BoxShadow(const AppTheme&)>;

  // `cornerRadius` is the target's own, as its style or painter draws it (at most half
  // its height: AppRadius::full for a pill). The target may still be without a parent:
  // the shadow joins it when it gets one.
  DropShadow(QWidget* target, qreal cornerRadius, Look look);

  QWidget* target() const { return target_; }
  const BoxShadow& shadow() const { return shadow_; }
  // Reads the look again, for one that depends on more than the theme (a card that
  // rises under the mouse).
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void followParent();
  void followGeometry();
  void followVisibility();

  QPointer<QWidget> target_;
  qreal cornerRadius_;
  Look look_;
  BoxShadow shadow_;
};

}  // namespace morvia
