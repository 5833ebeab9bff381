/*
 * Builds the fixed bar and the scrolling column that the cash screens share. fill gives a bare
 * page its layout and a frame that covers it, the constructor makes the parts, and the screen then
 * adds its content to column(). The back button only runs the callback it was given; the frame
 * does no navigation itself.
 */
#include "features/cash/presentation/widgets/cash_page_frame.h"

#include "core/theme/app_theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// Draws the arrow in logical units: 48 pixels at a ratio of 2 make a 24 by 24 grid, so the shaft
// from x 5 to 19 covers pixels 10 to 38 and stays sharp on dense screens.
QIcon backIcon(const QColor& color) {
  QPixmap pixmap(48, 48);
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(QPointF(5, 12), QPointF(19, 12));
  p.drawPolyline(QPolygonF({QPointF(11, 6), QPointF(5, 12), QPointF(11, 18)}));
  return QIcon(pixmap);
}

}  // namespace

CashPageFrame::CashPageFrame(const QString& title, int maxWidth, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("AppBar"));
  bar->setFixedHeight(56);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 0, 16, 0);
  back_ = new QToolButton(bar);
  back_->setIcon(backIcon(AppTheme::of(this).colors.onSurface));
  // The colour is baked into the pixmap, so a theme change needs a new icon, not just a repaint.
  redrawOnThemeChange(back_, [this] { back_->setIcon(backIcon(AppTheme::of(back_).colors.onSurface)); });
  back_->setIconSize(QSize(24, 24));
  back_->setAutoRaise(true);
  back_->setToolTip(QStringLiteral("Volver"));
  back_->setAccessibleName(QStringLiteral("Volver"));
  connect(back_, &QToolButton::clicked, this, [onBack = std::move(onBack)] {
    if (onBack) onBack();
  });
  row->addWidget(back_);
  title_ = new QLabel(title, bar);
  title_->setObjectName(QStringLiteral("AppBarTitle"));
  title_->setFont(AppTextStyles::headerTitle().font());
  row->addWidget(title_, 1);
  outer->addWidget(bar);

  auto* scroll = new QScrollArea(this);
  // Lets the content follow the viewport's width; otherwise it would keep its own size and the
  // centring below would not work.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* centre = new QWidget(scroll);
  auto* centreRow = new QHBoxLayout(centre);
  centreRow->setContentsMargins(16, 16, 16, 32);
  body_ = new QWidget(centre);
  body_->setMaximumWidth(maxWidth);
  column_ = new QVBoxLayout(body_);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(14);
  body_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  centreRow->addStretch(1);
  // The stretch of 1000 against 1 on each side gives the body nearly all the width until maxWidth
  // stops it; the sides then share the rest. With 1002 pixels inside the margins and a maxWidth of
  // 600, each side gets about 201.
  centreRow->addWidget(body_, 1000, Qt::AlignTop);
  centreRow->addStretch(1);
  scroll->setWidget(centre);
  outer->addWidget(scroll, 1);
}

CashPageFrame* CashPageFrame::fill(QWidget* page, const QString& title, int maxWidth, std::function<void()> leave) {
  // page must not have a layout yet: Qt does not install a second one on the same widget.
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* frame = new CashPageFrame(title, maxWidth, [leave = std::move(leave)] {
    if (leave) leave();
  }, page);
  outer->addWidget(frame);
  return frame;
}

void CashPageFrame::setTitle(const QString& title) { title_->setText(title); }

void CashPageFrame::setBackVisible(bool visible) { back_->setVisible(visible); }

}  // namespace morvia
