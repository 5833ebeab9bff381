#pragma once
#include "core/providers/clock.h"
#include "platform/future.h"

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QUrl>

#include <memory>

class QObject;

namespace morvia {

// Fetches one small file whole with a fresh HTTP client that is torn down afterwards.
// Status 200 only: any other status fails with "<address> respondio <status>". The
// limit (`limitMs`, on `clock`) covers the whole fetch, from connecting to the last
// byte: a server that trickles its answer cannot hold the caller longer than a silent
// one. A body (announced or received) above `maxBytes` is refused and the request
// aborted, so what is buffered stays small.
// Call on the UI thread; the request is abandoned when `context` is destroyed.
[[nodiscard]] Future<QByteArray> httpGetBytes(const QUrl& url, std::shared_ptr<Clock> clock, qint64 limitMs, QObject* context,
                                 qint64 maxBytes);

// "15s" for whole seconds, else milliseconds ("250ms"): for messages about limits.
QString formatLimit(qint64 ms);

// At most the first `maxChars` characters of a text from outside the program, with "…"
// when cut: for log lines and messages that quote what a server sent.
QString clippedOutsideText(const QString& text, qsizetype maxChars = 200);

}  // namespace morvia
