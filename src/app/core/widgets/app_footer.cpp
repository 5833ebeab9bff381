/*
 * Shows the version and notice in a centred row and turns a long left press on the version into a
 * request for the password dialog. A press starts a timer on the shared clock; release, a lost
 * mouse grab, hiding or destruction cancels it, and only a timer that runs out calls the prompt.
 */
#include "core/widgets/app_footer.h"

#include "core/providers/app_version_provider.h"
#include "core/providers/core_providers.h"
#include "core/theme/app_text_styles.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace morvia {

namespace {
QLabel* smallMuted(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Plain text keeps Qt from reading markup in the version string.
  label->setTextFormat(Qt::PlainText);
  label->setProperty("muted", true);
  applyTextStyle(label, AppTextStyles::labelSmall().withWeight(400));
  return label;
}
}  // namespace

AppFooter::AppFooter(Scope& scope, QWidget* parent)
    : QWidget(parent),
      clock_(scope.read(clockProvider)),
      prompt_(scope.read(devToolsPasswordPromptProvider)) {
  setObjectName(QStringLiteral("AppFooter"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 8, 16, 12);
  row->setSpacing(0);
  row->addStretch();

  // The version is read once: if it is not known yet, this footer gets no version label and so no
  // hold.
  const AsyncValue<QString> version = *scope.read(appVersionProvider);
  if (version.hasValue()) {
    version_ = smallMuted(QStringLiteral("v") + version.value(), this);
    version_->setObjectName(QStringLiteral("AppFooterVersion"));
    version_->installEventFilter(this);
    row->addWidget(version_);
    row->addWidget(smallMuted(QString::fromUtf8(kSeparator), this));
  }
  notice_ = smallMuted(QString::fromUtf8(kNotice), this);
  notice_->setObjectName(QStringLiteral("AppFooterNotice"));
  row->addWidget(notice_);
  row->addStretch();
}

AppFooter::~AppFooter() { cancelHold(); }

bool AppFooter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == version_) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) startHold();
        return true;
      case QEvent::MouseButtonRelease:
      case QEvent::UngrabMouse:
        cancelHold();
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void AppFooter::hideEvent(QHideEvent* event) {
  // A footer that leaves the screen drops its hold: the pointer's release goes elsewhere.
  cancelHold();
  QWidget::hideEvent(event);
}

void AppFooter::startHold() {
  // A new press replaces a hold still pending, so two timers never run together.
  cancelHold();
  holding_ = true;
  hold_ = clock_->after(kHoldMs, this, [this] { onHoldComplete(); });
}

// Also runs when no hold is pending, so cancelling a default-built handle has to be harmless.
void AppFooter::cancelHold() {
  hold_.cancel();
  hold_ = TimerHandle();
  holding_ = false;
}

// The state is cleared before the prompt opens, so the footer no longer counts as holding while
// the dialog appears.
void AppFooter::onHoldComplete() {
  hold_ = TimerHandle();
  holding_ = false;
  // The clock drops the callback once the footer is gone, so here it is still shown.
  if (prompt_ && prompt_->open) prompt_->open(this);
}

}  // namespace morvia
