#pragma once
// Barcode readers type like a keyboard. While no text field has the keyboard, this
// application-wide key filter collects fast keystrokes into a code ahead of all focus
// handling: each character a reader types within 400 ms of the previous one joins the
// code, and Enter hands the code over. Keys typed by hand, slower than that, go to the
// idle action after 400 ms of quiet.
#include "hardware/scanner/scan_key_buffer.h"
#include "platform/clock.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>

class QKeyEvent;

namespace morvia {

struct ScannerKeyActions {
  std::function<bool()> isActive;                         // may the capture take keys now
  std::function<void(const QString&)> onBuffer;          // the collected text, after every taken key
  std::function<void(const QString&)> onScan;            // a finished code
  std::function<void(const QString&)> onIdle = nullptr;  // unfinished text after 400 ms of quiet
};

class ScannerKeyCapture : public QObject {
 public:
  static constexpr qint64 kMaxGapMs = 400;
  static constexpr int kMinLength = 2;

  // `now` measures key gaps (monotonicMsFor(clock) in the program); the idle timer runs
  // on `clock`.
  ScannerKeyCapture(ScannerKeyActions actions, std::shared_ptr<Clock> clock, MonotonicMs now,
                    QObject* parent = nullptr);
  ~ScannerKeyCapture() override;

  // Listens to every key event of the application (when the wrapping view shows) and
  // stops (when it goes, which also cancels the idle timer).
  void attach();
  void detach();
  bool isAttached() const { return attached_; }

  // Whether the key event is taken; a taken event reaches nothing else.
  bool handleKey(const QKeyEvent& event);

  const ScanKeyBuffer& buffer() const { return buffer_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void clearAll();
  void onIdleTimer();

  ScannerKeyActions actions_;
  std::shared_ptr<Clock> clock_;
  MonotonicMs now_;
  ScanKeyBuffer buffer_{kMaxGapMs, kMinLength};
  TimerHandle idle_;
  bool attached_ = false;
};

}  // namespace morvia
