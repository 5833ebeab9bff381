#pragma once
// The keystrokes a keyboard-emulating barcode reader types, collected into one code. A
// reader types far faster than a person: a pause of more than `maxGapMs` between two
// characters starts a new code, and Enter hands the code over.
#include "platform/clock.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace morvia {

// Milliseconds on a clock that never goes back: gaps between keys must not jump when
// the time of day is corrected.
using MonotonicMs = std::function<qint64()>;

// The steady clock of the machine.
MonotonicMs steadyMs();
// Time for measuring key gaps that follows `clock`: the steady clock when it is the
// system clock (whose time of day may jump), otherwise `clock` itself (a FakeClock in
// tests), so that its timers and the gaps agree.
MonotonicMs monotonicMsFor(const std::shared_ptr<Clock>& clock);

class ScanKeyBuffer {
 public:
  explicit ScanKeyBuffer(qint64 maxGapMs = 400, int minLength = 2) : maxGapMs_(maxGapMs), minLength_(minLength) {}

  // Appends one character that arrived at `atMs`, first emptying the buffer when the
  // previous one came more than maxGapMs earlier (exactly maxGapMs keeps the code);
  // returns the whole buffered text.
  QString add(const QString& character, qint64 atMs);
  // The trimmed text when it has at least minLength characters, else none; always
  // empties the buffer.
  std::optional<QString> flush();
  void clear();
  bool isEmpty() const { return buffer_.isEmpty(); }
  // The buffered text, left in place.
  const QString& value() const { return buffer_; }

  qint64 maxGapMs() const { return maxGapMs_; }
  int minLength() const { return minLength_; }

 private:
  qint64 maxGapMs_;
  int minLength_;
  QString buffer_;
  std::optional<qint64> lastKeyAtMs_;
};

}  // namespace morvia
