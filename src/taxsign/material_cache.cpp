#include "material_cache.h"

#include "xml_signature.h"

#include <algorithm>
#include <utility>

namespace taxsign {

MaterialCache& MaterialCache::shared() {
  // Never destroyed: a signing on another thread may still hold it while the library's
  // statics go at process exit.
  static MaterialCache* cache = new MaterialCache;
  return *cache;
}

std::shared_ptr<const OpenedIdentity> MaterialCache::identity(std::string_view pfxDer, const std::string& password) {
  const std::string hash = sha256OfPieces({pfxDer, password});
  {
    std::lock_guard lock(mutex_);
    if (identity_ && identityHash_ == hash) return identity_;
  }
  // Opened outside the lock: other threads keep signing with what they hold meanwhile.
  auto opened = std::make_shared<OpenedIdentity>();
  opened->identity = loadPkcs12(pfxDer, password);
  opened->keyInfo = keyInfoElement(opened->identity);
  std::shared_ptr<const OpenedIdentity> replaced;
  std::lock_guard lock(mutex_);
  ++opens_;
  if (identity_ && identityHash_ == hash) return identity_;  // another thread was first
  replaced = std::exchange(identity_, std::move(opened));
  identityHash_ = hash;
  return identity_;
}

std::shared_ptr<const Caf> MaterialCache::caf(const std::string& fileBytes) {
  const std::string hash = sha256OfPieces({fileBytes});
  {
    std::lock_guard lock(mutex_);
    for (const CafEntry& entry : cafs_)
      if (entry.hash == hash) return entry.caf;
  }
  auto read = std::make_shared<const Caf>(readCaf(fileBytes));
  std::shared_ptr<const Caf> replaced;
  std::lock_guard lock(mutex_);
  ++opens_;
  for (const CafEntry& entry : cafs_)
    if (entry.hash == hash) return entry.caf;
  const auto sameType = std::find_if(cafs_.begin(), cafs_.end(),
                                     [&](const CafEntry& entry) { return entry.caf->tipoDte == read->tipoDte; });
  if (sameType != cafs_.end()) {
    replaced = std::exchange(sameType->caf, read);
    sameType->hash = hash;
  } else {
    cafs_.push_back({hash, read});
  }
  return read;
}

int MaterialCache::opens() const {
  std::lock_guard lock(mutex_);
  return opens_;
}

}  // namespace taxsign
