#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace morvia {

// Outgoing call metadata: one text value per key; keys are lower case.
using CallMetadata = std::map<std::string, std::string>;

// Adds entries to a call's outgoing metadata just before the call is sent. It runs on
// the thread that dispatches the call; an exception fails the call before anything is sent.
using MetadataProvider = std::function<void(CallMetadata&)>;

// The options of one call. Default options: no metadata, no time-out, no providers.
struct CallOptions {
  CallMetadata metadata;
  std::optional<std::chrono::milliseconds> timeout;
  std::vector<MetadataProvider> metadataProviders;

  // These options with `other` laid over them: its entries replace ours of the same key,
  // its time-out wins when it has one, and its providers run after ours.
  CallOptions mergedWith(const CallOptions& other) const;
};

}  // namespace morvia
