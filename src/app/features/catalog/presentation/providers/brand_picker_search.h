#pragma once
// What the brand picker shows for the text typed into its search field: the matching
// active brands of the session's organisation and whether to offer creating a brand
// with that name. Only the answer to the latest query is shown; a failed search keeps
// what was shown before (the spinner, when it was the first) and is logged.
#include "core/providers/notifier.h"
#include "features/catalog/domain/catalog_repositories.h"
#include "platform/future.h"

#include <functional>
#include <memory>

namespace morvia {

class SessionNotifier;

struct BrandPickerState {
  bool loading = true;  // until the first results arrive
  QList<BrandEntity> brands;
  bool offerCreate = false;  // no active brand has exactly the (trimmed) query as name
  QString query;             // the trimmed query these results answer
  friend bool operator==(const BrandPickerState&, const BrandPickerState&) = default;
};

class BrandPickerSearch : public Notifier<BrandPickerState> {
 public:
  using ExistsByName = std::function<Future<bool>(const QString& orgId, const QString& name)>;

  BrandPickerSearch(std::shared_ptr<SearchBrands> search, ExistsByName exists,
                    std::shared_ptr<SessionNotifier> session);

  // Run with an empty query when the sheet opens, on every change of the search text
  // and with an empty query when the field is cleared.
  void load(const QString& query);

 private:
  std::shared_ptr<SearchBrands> search_;
  ExistsByName exists_;
  std::shared_ptr<SessionNotifier> session_;
  int generation_ = 0;
};

}  // namespace morvia
