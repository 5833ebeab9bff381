#include "hardware/scanner/scanner_key_capture.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>

namespace morvia {

namespace {

// One printable character that is not white space: what a reader types for a code.
bool isCodeCharacter(const QString& text) {
  const QList<uint> points = text.toUcs4();
  if (points.size() != 1) return false;
  const char32_t c = points.first();
  return QChar::isPrint(c) && !QChar::isSpace(c);
}

}  // namespace

ScannerKeyCapture::ScannerKeyCapture(ScannerKeyActions actions, std::shared_ptr<Clock> clock, MonotonicMs now,
                                     QObject* parent)
    : QObject(parent), actions_(std::move(actions)), clock_(std::move(clock)), now_(std::move(now)) {}

ScannerKeyCapture::~ScannerKeyCapture() { detach(); }

void ScannerKeyCapture::attach() {
  if (attached_ || !QCoreApplication::instance()) return;
  QCoreApplication::instance()->installEventFilter(this);
  attached_ = true;
}

void ScannerKeyCapture::detach() {
  idle_.cancel();
  if (!attached_) return;
  if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
  attached_ = false;
}

// A key event travels first to its window, which hands it to the focused widget and
// from there up to its parents; the application's filters see every hop. Only the
// window's hop is judged, once per key and before any widget sees it.
bool ScannerKeyCapture::eventFilter(QObject* watched, QEvent* event) {
  if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWindowType())
    return handleKey(*static_cast<QKeyEvent*>(event));
  return false;
}

void ScannerKeyCapture::clearAll() {
  buffer_.clear();
  idle_.cancel();
}

bool ScannerKeyCapture::handleKey(const QKeyEvent& event) {
  if (event.type() != QEvent::KeyPress || event.isAutoRepeat()) return false;
  if (!actions_.isActive || !actions_.isActive()) {
    clearAll();
    return false;
  }
  if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) {
    idle_.cancel();
    const auto code = buffer_.flush();
    if (!code) return false;
    if (actions_.onScan) actions_.onScan(*code);
    return true;
  }
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
    clearAll();  // shortcuts pass, and end any code being typed
    return false;
  }
  if (!isCodeCharacter(event.text())) return false;  // function keys, arrows, Esc, blanks
  const QString text = buffer_.add(event.text(), now_());
  if (actions_.onBuffer) actions_.onBuffer(text);
  idle_.cancel();
  idle_ = clock_->after(kMaxGapMs, this, [this] { onIdleTimer(); });
  return true;
}

void ScannerKeyCapture::onIdleTimer() {
  if (buffer_.isEmpty()) return;
  const QString text = buffer_.value();
  buffer_.clear();
  if (attached_ && actions_.isActive && actions_.isActive() && actions_.onIdle) actions_.onIdle(text);
}

}  // namespace morvia
