#pragma once
// The organisation's categories as the promotion form needs them: to offer them in its
// category picker, to label chosen categories by their path, and to walk a category's
// parents when an exception may swallow an inclusion.
#include "core/providers/scope.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace morvia {

class ApiClients;

struct PromotionCategory {
  QString id;
  std::optional<QString> parentId;  // none for a top category
  QString name;
  QString path;  // the full path text, e.g. "Bebidas / Jugos"
  friend bool operator==(const PromotionCategory&, const PromotionCategory&) = default;
};

class PromotionCategoriesDatasource {
 public:
  explicit PromotionCategoriesDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}

  // Every category of the session's organisation (the server reads it from the session
  // token), in the server's order. Fails with the Spanish message of the status.
  [[nodiscard]] QFuture<QList<PromotionCategory>> listCategories() const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

extern const Provider<PromotionCategoriesDatasource> promotionCategoriesDatasourceProvider;

}  // namespace morvia
