#include "core/widgets/modal_overlay.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {
QList<QPointer<ModalOverlay>>& registry() {
  static QList<QPointer<ModalOverlay>> overlays;
  return overlays;
}
constexpr int kScrimAlpha = 82;  // black at 32 %
}  // namespace

ModalOverlay::ModalOverlay(QWidget* context)
    : QDialog(context ? context->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      host_(context ? context->window() : nullptr) {
  setAttribute(Qt::WA_TranslucentBackground);
  setWindowModality(host_ ? Qt::WindowModal : Qt::ApplicationModal);
  panel_ = new QFrame(this);
  auto* layout = new QVBoxLayout(panel_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (host_) host_->installEventFilter(this);
  registry().append(this);
}

ModalOverlay::~ModalOverlay() {
  registry().removeIf([this](const QPointer<ModalOverlay>& o) { return !o || o.data() == this; });
  if (!finished_) {
    finished_ = true;
    Q_EMIT closedWith(QVariant(), false);
  }
}

void ModalOverlay::setContent(QWidget* content) {
  if (content_) {
    content_->removeEventFilter(this);
    content_->deleteLater();
  }
  content_ = content;
  panel_->layout()->addWidget(content);
  // A part of the content that appears or goes (an error line, a second step) changes
  // its height: the panel is placed again rather than clipping it.
  if (content_) content_->installEventFilter(this);
  panel_->installEventFilter(this);
}

void ModalOverlay::scheduleRelayout() {
  if (relayoutPending_) return;
  relayoutPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        relayoutPending_ = false;
        if (isVisible()) relayout();
      },
      Qt::QueuedConnection);
}

void ModalOverlay::finishWith(const QVariant& value) {
  if (finished_) return;
  value_ = value;
  hasValue_ = true;
  done(QDialog::Accepted);
}

void ModalOverlay::dismiss() { done(QDialog::Rejected); }

void ModalOverlay::present() {
  followHost();
  open();
  activateWindow();
  if (content_) {
    // The part the content chose before it was shown (a default button), else the first
    // part that takes the keyboard (a field, a button).
    QWidget* chosen = content_->focusWidget();
    if (chosen && content_->isAncestorOf(chosen) && chosen->isEnabled() && chosen->isVisibleTo(this)) {
      chosen->setFocus(Qt::OtherFocusReason);
      return;
    }
    QWidget* w = content_->nextInFocusChain();
    for (int guard = 0; w && w != content_ && guard < 10000; ++guard, w = w->nextInFocusChain()) {
      if (content_->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this)) {
        w->setFocus(Qt::TabFocusReason);
        break;
      }
    }
  }
}

QList<ModalOverlay*> ModalOverlay::openOverlays() {
  QList<ModalOverlay*> result;
  for (const auto& o : registry())
    if (o && o->isVisible() && !o->finished_) result.append(o.data());
  return result;
}

void ModalOverlay::followHost() {
  QRect area;
  if (host_) {
    area = QRect(host_->mapToGlobal(QPoint(0, 0)), host_->size());
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  }
  if (area.isValid()) setGeometry(area);
  relayout();
}

void ModalOverlay::relayout() { panel_->setGeometry(panelGeometry(rect())); }

void ModalOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, kScrimAlpha));
}

void ModalOverlay::mousePressEvent(QMouseEvent* event) {
  if (!panel_->geometry().contains(event->position().toPoint()) && dismissible_) {
    dismiss();
    return;
  }
  QDialog::mousePressEvent(event);
}

void ModalOverlay::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  relayout();
}

void ModalOverlay::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (dismissible_) dismiss();
    event->accept();
    return;
  }
  // Enter belongs to the content (a search field, a list); it never presses a button
  // that merely happens to be the dialog's default.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) && isVisible()) followHost();
  if ((watched == content_ || watched == panel_) && event->type() == QEvent::LayoutRequest) scheduleRelayout();
  return QDialog::eventFilter(watched, event);
}

void ModalOverlay::done(int code) {
  if (!finished_) {
    finished_ = true;
    Q_EMIT closedWith(hasValue_ ? value_ : QVariant(), hasValue_);
  }
  // Without a window manager nothing gives the keyboard back when an active window
  // closes: the window it was laid over takes it again.
  const bool wasActive = isActiveWindow();
  QDialog::done(code);
  if (wasActive && host_ && host_->isVisible()) host_->activateWindow();
  deleteLater();
}

}  // namespace morvia
