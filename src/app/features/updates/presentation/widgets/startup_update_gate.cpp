/*
 * Keeps the update screen and the application as pages of one stacked widget and switches between
 * them as the notifier changes. The constructor builds the screen once; render() then reads the
 * current state and sets the texts, the bar and the visible page. In Passthrough the screen's
 * contents are left as they were and the child comes to the front.
 */
#include "features/updates/presentation/widgets/startup_update_gate.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

StartupUpdateGate::StartupUpdateGate(std::shared_ptr<VelopackStartupNotifier> notifier, QWidget* child, QWidget* parent)
    : QStackedWidget(parent), notifier_(std::move(notifier)), child_(child) {
  setObjectName(QStringLiteral("StartupUpdateGate"));
  screen_ = new QWidget;
  screen_->setObjectName(QStringLiteral("UpdateScreen"));
  auto* layout = new QVBoxLayout(screen_);
  auto* column = new QWidget;
  column->setMaximumWidth(420);
  auto* inner = new QVBoxLayout(column);
  inner->setSpacing(12);
  title_ = new QLabel;
  // Plain text, so a version that comes from outside is not interpreted as rich text.
  title_->setTextFormat(Qt::PlainText);
  title_->setObjectName(QStringLiteral("UpdateTitle"));
  QFont f = title_->font();
  // A font sized in points reports a pixel size of -1, so the factor is applied to the unit in
  // use: 10 pt becomes 14 pt.
  if (f.pixelSize() > 0)
    f.setPixelSize(qRound(f.pixelSize() * 1.4));
  else
    f.setPointSizeF(f.pointSizeF() * 1.4);
  f.setWeight(QFont::DemiBold);
  title_->setFont(f);
  title_->setAlignment(Qt::AlignCenter);
  detail_ = new QLabel;
  detail_->setTextFormat(Qt::PlainText);
  detail_->setObjectName(QStringLiteral("UpdateDetail"));
  detail_->setAlignment(Qt::AlignCenter);
  detail_->setWordWrap(true);
  bar_ = new QProgressBar;
  bar_->setObjectName(QStringLiteral("UpdateProgress"));
  bar_->setTextVisible(false);
  bar_->setFixedHeight(6);
  inner->addWidget(title_);
  inner->addWidget(detail_);
  inner->addWidget(bar_);
  layout->addStretch();
  layout->addWidget(column, 0, Qt::AlignHCenter);
  layout->addStretch();
  addWidget(screen_);
  if (child_) addWidget(child_);
  connect(notifier_.get(), &NotifierBase::changed, this, &StartupUpdateGate::render);
  // Draws the present state at once, since the signal reports only later changes.
  render();
}

void StartupUpdateGate::render() {
  const StartupUpdateState& state = notifier_->state();
  if (state.isPassthrough()) {
    // The QPointer turns null when the child is deleted elsewhere, and then there is no page to
    // switch to.
    if (child_) setCurrentWidget(child_);
    return;
  }
  title_->setText(state.title());
  detail_->setText(state.detailText());
  if (auto progress = state.progress()) {
    // The bar takes whole numbers, so the fraction is shown in thousandths: 0.25 becomes 250.
    bar_->setRange(0, 1000);
    bar_->setValue(static_cast<int>(*progress * 1000));
  } else {
    bar_->setRange(0, 0);  // moving, without value
  }
  setCurrentWidget(screen_);
}

}  // namespace morvia
