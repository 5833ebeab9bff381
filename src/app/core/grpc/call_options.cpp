/*
 * Combines two sets of call options into a new one, leaving both inputs unchanged.
 */
#include "core/grpc/call_options.h"

namespace morvia {

CallOptions CallOptions::mergedWith(const CallOptions& other) const {
  CallOptions merged = *this;
  for (const auto& [key, value] : other.metadata) merged.metadata[key] = value;
  if (other.timeout) merged.timeout = other.timeout;
  // Appended without removing duplicates: a provider in both lists appears twice.
  merged.metadataProviders.insert(merged.metadataProviders.end(), other.metadataProviders.begin(),
                                  other.metadataProviders.end());
  return merged;
}

}  // namespace morvia
