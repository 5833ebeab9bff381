#pragma once
// The promotions listed by the back office, shared by the promotions page and the form
// for the whole run: the search text and the only-active flag live here, so they
// survive leaving and reopening the page.
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "features/promotions/data/promotion_grpc_datasource.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <memory>
#include <optional>

namespace morvia {

class SessionNotifier;

struct PromotionListState {
  enum class Kind { loading, loaded, failure };
  Kind kind = Kind::loading;
  QList<PromotionSyncItem> promotions;  // loaded: in the server's order
  bool onlyActive = true;               // loaded: the flag they were asked with
  QString message;                      // failure

  static PromotionListState loading() { return {}; }
  static PromotionListState loaded(QList<PromotionSyncItem> items, bool onlyActive) {
    return {Kind::loaded, std::move(items), onlyActive, {}};
  }
  static PromotionListState failure(QString message) { return {Kind::failure, {}, true, std::move(message)}; }
  friend bool operator==(const PromotionListState&, const PromotionListState&) = default;
};

class PromotionListNotifier : public Notifier<PromotionListState> {
 public:
  static QString noSessionMessage() { return QStringLiteral("No hay una sesión activa."); }

  // Starts in loading and schedules the first load right after it is built.
  PromotionListNotifier(std::shared_ptr<SessionNotifier> session, std::shared_ptr<PromotionGrpcDatasource> datasource);

  QString search() const { return search_; }
  bool onlyActive() const { return onlyActive_; }

  // Asks the server again with the stored search text and flag. Each load carries a
  // number: an answer that arrives after a newer load started is dropped, so typing
  // fast never leaves the list of an older search on screen. A later load replaces the
  // state directly (no loading state in between).
  void load();
  void setSearch(const QString& text);
  void setOnlyActive(bool onlyActive);

  // Creates or updates the promotion, then reloads the list. Gives none on success or
  // the message of a promotion failure (the list is then not reloaded); any other
  // failure fails the future. An update sends `validity` as the promotion's window.
  [[nodiscard]] Future<std::optional<QString>> save(bool active, bool isNew, const PromotionEntity& promotion,
                                       const PromotionValidity& validity = {});

 private:
  std::shared_ptr<SessionNotifier> session_;
  std::shared_ptr<PromotionGrpcDatasource> datasource_;
  QString search_;
  bool onlyActive_ = true;
  quint64 generation_ = 0;
};

extern const Provider<PromotionListNotifier> promotionListProvider;

}  // namespace morvia
