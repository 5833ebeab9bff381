/*
 * Finds a day's occurrence by scanning the list in order, passing over those without a readable
 * date, and returns a copy.
 */
#include "features/commitments/domain/commitment_entities.h"

namespace morvia {

std::optional<OccurrenceEntity> CommitmentEntity::occurrenceOn(QDate day) const {
  for (const auto& occurrence : occurrences) {
    if (occurrence.occurrenceDate && *occurrence.occurrenceDate == day) return occurrence;
  }
  return std::nullopt;
}

}  // namespace morvia
