#pragma once
// The pull shared by the catalogue entities: by watermark, the server's rows winning.
// Received rows are turned into change sets off the UI thread and written (in one
// transaction, or for the products in slices of their own), and only once all of them
// are in does the watermark move to the newest update time among them. A remote or write
// failure becomes the outcome's error; the watermark then keeps its old value. A failing
// local read before the call reaches the caller.
#include "core/providers/future_steps.h"
#include "features/sync_engine/data/stores/watermark_store.h"
#include "features/sync_engine/data/stores/watermark_time.h"
#include "features/sync_engine/domain/runner/syncable.h"
#include "platform/future.h"
#include "platform/ready_future.h"

#include <QtCore/QObject>

#include <functional>
#include <optional>

namespace morvia {

// What one call brought: the rows ready for writing, how many entities came and the
// newest update time among them.
template <class Rows>
struct PulledBatch {
  // Shared with the future that carried the batch. The writer moves the rows out, so a
  // whole catalogue is freed by the database worker rather than by the UI thread.
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  qsizetype received = 0;
  // The newest update time among them. A conversion that feeds the write as it goes is
  // still running when the batch is handed over: read this once the write is done (it
  // has then taken every converted row).
  std::shared_ptr<std::optional<WatermarkTime>> newest = std::make_shared<std::optional<WatermarkTime>>();
};

template <class Rows>
class WatermarkPull : public Syncable {
 public:
  struct Steps {
    // The organisation's local rows of the entity.
    std::function<Future<qint64>(const QString& orgId)> countLocal;
    // The server's rows since the watermark (empty text: everything).
    std::function<Future<PulledBatch<Rows>>(const QString& watermark)> fetch;
    // Writes parents and children; false when a child replacement failed and the
    // write stopped there (what was written before stays).
    std::function<Future<bool>(Rows rows)> write;
    // Whether a failure is the entity's own exception (its message is then shown).
    std::function<bool(const Failure&)> isOwnFailure;
    QString unexpectedText;
  };

  WatermarkPull(QString entity, WatermarkStore watermarks, Steps steps)
      : entity_(std::move(entity)), watermarks_(std::move(watermarks)), steps_(std::move(steps)) {}

  QString entity() const override { return entity_; }
  const WatermarkStore& watermarks() const { return watermarks_; }

  [[nodiscard]] Future<SyncOutcome> pull(const QString& orgId) override {
    const std::optional<QString> stored = watermarks_.read(orgId);
    return thenOnUi(steps_.countLocal(orgId), &context_, [this, orgId, stored](qint64 localRows) {
      QString watermark = stored.value_or(QString());
      if (localRows == 0) {
        // An empty table always asks for everything, whatever mark was left behind.
        watermarks_.write(orgId, QString());
        watermark.clear();
      }
      return recoverOnUi(fetchAndWrite(orgId, watermark), &context_, [this](const Failure& failure) {
        return SyncOutcome::failure(steps_.isOwnFailure(failure) ? failure.message() : steps_.unexpectedText);
      });
    });
  }

 private:
  [[nodiscard]] Future<SyncOutcome> fetchAndWrite(const QString& orgId, const QString& watermark) {
    QFuture<PulledBatch<Rows>> fetched = attempt([&] { return steps_.fetch(watermark); });
    return thenOnUi(fetched, &context_, [this, orgId](PulledBatch<Rows> batch) -> Future<SyncOutcome> {
      if (batch.received == 0) return readyFuture(SyncOutcome::success(0));
      const auto newest = batch.newest;
      const int received = static_cast<int>(batch.received);
      Rows rows = std::move(*batch.rows);
      QFuture<bool> written = attempt([&] { return steps_.write(std::move(rows)); });
      return thenOnUi(written, &context_, [this, orgId, newest, received](bool complete) {
        if (!complete) return SyncOutcome::failure(steps_.unexpectedText);
        if (*newest) watermarks_.write(orgId, (*newest)->toText());
        return SyncOutcome::success(received);
      });
    });
  }

  QString entity_;
  WatermarkStore watermarks_;
  Steps steps_;
  QObject context_;
};

}  // namespace morvia
