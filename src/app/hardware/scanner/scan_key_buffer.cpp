/*
 * Joins single keystrokes into one code, using the time between them to tell where a new code
 * starts.
 */
#include "hardware/scanner/scan_key_buffer.h"

#include <chrono>

namespace morvia {

MonotonicMs steadyMs() {
  return [] {
    return static_cast<qint64>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  };
}

MonotonicMs monotonicMsFor(const std::shared_ptr<Clock>& clock) {
  // With no clock at all the steady clock serves too.
  if (!clock || dynamic_cast<SystemClock*>(clock.get())) return steadyMs();
  return [clock] { return clock->nowMs(); };
}

QString ScanKeyBuffer::add(const QString& character, qint64 atMs) {
  if (lastKeyAtMs_ && atMs - *lastKeyAtMs_ > maxGapMs_) buffer_.clear();
  lastKeyAtMs_ = atMs;
  buffer_ += character;
  return buffer_;
}

std::optional<QString> ScanKeyBuffer::flush() {
  const QString code = buffer_.trimmed();
  // Emptied before the length test, so a lone "7" is dropped instead of leading the next code.
  clear();
  if (code.size() < minLength_) return std::nullopt;
  return code;
}

void ScanKeyBuffer::clear() {
  buffer_.clear();
  lastKeyAtMs_.reset();
}

}  // namespace morvia
