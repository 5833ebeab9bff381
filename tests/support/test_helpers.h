#pragma once
#include "core/providers/failure.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFuture>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <optional>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace morvia::test {

// Runs the event loop until `done` holds. The limit only guards against a hung test;
// passing tests never come near it (nothing in the code under test waits on real time).
bool waitUntil(const std::function<bool()>& done, int limitMs = 10000);

// Waits for a future while keeping the event loop turning, and returns its result.
template <class T>
T await(QFuture<T> future, int limitMs = 10000) {
  waitUntil([&] { return future.isFinished(); }, limitMs);
  if constexpr (!std::is_void_v<T>) return future.result();
  else future.waitForFinished();
}

// How a future ended: its failure, or nothing when it succeeded.
template <class T>
std::optional<Failure> failureOf(QFuture<T> future) {
  EXPECT_TRUE(waitUntil([&] { return future.isFinished(); })) << "the future never finished";
  try {
    future.waitForFinished();
  } catch (...) {
    return Failure::from(std::current_exception());
  }
  return std::nullopt;
}

// The message of the failure a future ended with; empty, and a failed expectation, when
// the future succeeded.
template <class T>
QString failureMessageOf(QFuture<T> future) {
  const auto failure = failureOf(std::move(future));
  EXPECT_TRUE(failure.has_value()) << "expected a failure";
  return failure ? failure->message() : QString();
}

// Processes every posted event (queued calls, deferred deletes) once over.
void flushEvents();

// `all` kept to the entries `named` names, in the order `all` has them: how a test that
// names some features reads the program's lists (menu, sections, home cards), so that a
// feature added anywhere changes nothing it checks, while a named entry missing or out
// of its place still shows.
inline QStringList namedInOrder(const QStringList& all, const QStringList& named) {
  QStringList kept;
  for (const QString& entry : all)
    if (named.contains(entry)) kept.append(entry);
  return kept;
}

}  // namespace morvia::test
