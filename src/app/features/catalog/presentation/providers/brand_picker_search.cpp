/*
 * Runs the brand search and then the exact-name check, and publishes both as one state, so the
 * list and the offer to create belong to the same query. Each load takes a new generation number,
 * which decides on arrival whether its answer may still be shown.
 */
#include "features/catalog/presentation/providers/brand_picker_search.h"

#include "core/diagnostics/app_logger.h"
#include "core/providers/future_steps.h"
#include "core/session/session_provider.h"

namespace morvia {

BrandPickerSearch::BrandPickerSearch(std::shared_ptr<SearchBrands> search, ExistsByName exists,
                                     std::shared_ptr<SessionNotifier> session)
    : search_(std::move(search)), exists_(std::move(exists)), session_(std::move(session)) {}

void BrandPickerSearch::load(const QString& typed) {
  const QString query = typed.trimmed();
  const int generation = ++generation_;
  // With no session notifier, or nobody signed in, the organisation id is an empty string and the
  // search still runs with it.
  const auto signedIn = session_ ? session_->session() : std::nullopt;
  const QString orgId = signedIn ? signedIn->orgId : QString();

  struct Answer {
    QList<BrandEntity> brands;
    bool exists = true;
  };
  auto brands = attempt([&] { return (*search_)(orgId, query); });
  auto answer = thenOnUi(brands, this, [this, orgId, query](QList<BrandEntity> found) -> Future<Answer> {
    // An empty query counts as an existing name: there is nothing to create.
    if (query.isEmpty()) return readyFuture(Answer{std::move(found), true});
    return thenOnUi(exists_(orgId, query), this, [found](bool exists) { return Answer{found, exists}; });
  });
  onUi(
      answer, this,
      [this, generation, query](const Answer& a) {
        // Typing "a" and then "ab" gives generations 1 and 2. If the answer for "a" arrives last,
        // 1 is not 2 and it is dropped.
        if (generation != generation_) return;
        setState(BrandPickerState{false, a.brands, !a.exists, query});
      },
      [query](const Failure& failure) {
        AppLogger::warn(QStringLiteral("catalog"),
                        QStringLiteral("búsqueda de marcas \"") + query + QStringLiteral("\": ") + failure.message() +
                            QStringLiteral(" ") + failure.detail());
      });
}

}  // namespace morvia
