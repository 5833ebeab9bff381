#pragma once
// The texts of the log viewer and the updater status page, kept apart from the widgets.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace morvia {

struct StartupUpdateState;

// The log as shown: its last `limit` lines (a trailing line feed leaves an empty last line).
QString lastLogLines(const QString& log, int limit = 400);

// What the start-up update gate did or is doing, in words.
QString describeStartup(const StartupUpdateState& state);

// Why this build cannot update itself (no pinned feed-signing key), or none.
std::optional<QString> whyUpdatesDisabled(const QStringList& pinnedKeyIds);

// The outcomes of a manual check of the update channel.
namespace manual_check {
QString upToDate();
QString notInSignedFeed(const QString& version);
// The channel's SHA-256 against the signed one, in any letter case.
QString offered(const QString& version, const QString& keyId, const QString& signedSha256,
                const QString& channelSha256);
QString trustFailure(const QString& message);
QString failure(const QString& message);
}  // namespace manual_check

}  // namespace morvia
