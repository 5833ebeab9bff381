#pragma once
// Opened signing material kept between calls. Opening a PKCS#12 file (key derivation,
// MAC, decoders) costs several times the signatures themselves, and reading a CAF's key
// again costs about one more; a till signs with the same material all day.
//
// An entry is found by a SHA-256 of the bytes (for a certificate, of the bytes and the
// password), so other material or another password is opened afresh and never served
// from the cache. One certificate is kept, and one CAF per document type: new material
// replaces the old entry, whose keys are freed as soon as no signing still holds them
// (OpenSSL clears a private key's numbers as it frees them). Material that fails to
// open is not kept and leaves the entry it would have replaced in place. Safe to use
// from any number of threads.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "caf.h"
#include "crypto.h"

namespace taxsign {

// A certificate ready for signing, with the parts of the signature that depend only on it.
struct OpenedIdentity {
  Identity identity;
  std::string keyInfo;  // the KeyInfo element of every signature made with it
};

class MaterialCache {
 public:
  // The cache of the loaded library.
  static MaterialCache& shared();

  // The opened certificate; fails as loadPkcs12 does.
  std::shared_ptr<const OpenedIdentity> identity(std::string_view pfxDer, const std::string& password);
  // The read CAF; fails as readCaf does.
  std::shared_ptr<const Caf> caf(const std::string& fileBytes);

  // How many times material had to be opened since the cache was made (for tests).
  int opens() const;

 private:
  struct CafEntry {
    std::string hash;
    std::shared_ptr<const Caf> caf;
  };

  mutable std::mutex mutex_;
  std::string identityHash_;
  std::shared_ptr<const OpenedIdentity> identity_;
  std::vector<CafEntry> cafs_;
  int opens_ = 0;
};

}  // namespace taxsign
