// The cache of opened signing material inside the signer: what it serves again, what it
// never serves (other bytes, another password), what replaces an entry, and several
// threads signing at once while the material changes under them.
#include <gtest/gtest.h>

#include "crypto.h"
#include "errors.h"
#include "material_cache.h"
#include "taxsign_material.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

using taxsign::MaterialCache;

TEST(MaterialCache, OpensACertificateOnceAndNeverServesItForAnotherPassword) {
  taxsign::CryptoScope scope;
  MaterialCache cache;
  const auto& cert = taxsign_test::certificate();
  auto first = cache.identity(cert.pfxModern, taxsign_test::kPassword);
  EXPECT_EQ(cache.identity(cert.pfxModern, taxsign_test::kPassword), first);
  EXPECT_EQ(cache.opens(), 1);
  EXPECT_NE(first->keyInfo.find("<X509Certificate>"), std::string::npos);

  // The same bytes with a wrong password are opened again, and refused.
  EXPECT_THROW(cache.identity(cert.pfxModern, taxsign_test::kPassword + "x"), taxsign::SignerError);
  // A refusal replaces nothing.
  EXPECT_EQ(cache.identity(cert.pfxModern, taxsign_test::kPassword), first);

  // Other bytes replace the entry; the old key is freed once nobody holds it.
  std::weak_ptr<const taxsign::OpenedIdentity> old = first;
  first.reset();
  const auto other = cache.identity(cert.pfxRc2, taxsign_test::kPassword);
  EXPECT_TRUE(old.expired());
  EXPECT_EQ(cache.identity(cert.pfxRc2, taxsign_test::kPassword), other);
  EXPECT_EQ(cache.opens(), 2);
}

TEST(MaterialCache, KeepsOneCafPerDocumentTypeUntilANewOneOfThatTypeComes) {
  taxsign::CryptoScope scope;
  MaterialCache cache;
  const std::string boletas = taxsign_test::makeCaf({.tipoDte = 39, .desde = 1, .hasta = 500}).bytes;
  const std::string facturas = taxsign_test::makeCaf({.tipoDte = 33}).bytes;
  const std::string nextBoletas = taxsign_test::makeCaf({.tipoDte = 39, .desde = 501, .hasta = 1000}).bytes;

  auto boleta = cache.caf(boletas);
  const auto factura = cache.caf(facturas);
  EXPECT_EQ(cache.caf(boletas), boleta);
  EXPECT_EQ(cache.caf(facturas), factura);
  EXPECT_EQ(cache.opens(), 2);

  std::weak_ptr<const taxsign::Caf> old = boleta;
  boleta.reset();
  const auto next = cache.caf(nextBoletas);
  EXPECT_EQ(next->desde, 501);
  EXPECT_TRUE(old.expired());
  EXPECT_EQ(cache.caf(facturas), factura);
  EXPECT_EQ(cache.opens(), 3);

  // A file that is refused leaves the kept one in place.
  EXPECT_THROW(cache.caf(taxsign_test::makeCaf({.tipoDte = 39, .prolog = "<!DOCTYPE AUTORIZACION []>\n"}).bytes),
               taxsign::SignerError);
  EXPECT_EQ(cache.caf(nextBoletas), next);
}

TEST(MaterialCache, ThreadsGetTheMaterialTheyPassWhileOthersReplaceIt) {
  MaterialCache cache;
  const auto& cert = taxsign_test::certificate();
  const std::string pfx[2] = {cert.pfxModern, cert.pfxRc2};
  const std::string cafs[2] = {taxsign_test::makeCaf({.tipoDte = 39, .desde = 1, .hasta = 500}).bytes,
                               taxsign_test::makeCaf({.tipoDte = 39, .desde = 501, .hasta = 1000}).bytes};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      taxsign::CryptoScope scope;
      for (int i = 0; i < 25; ++i) {
        const int k = (i + t) % 2;
        const auto caf = cache.caf(cafs[k]);
        const auto opened = cache.identity(pfx[k], taxsign_test::kPassword);
        // Both keys are used after other threads may have replaced them in the cache.
        const std::string frmt = taxsign::signSha1(caf->privateKey.get(), "DD");
        const std::string value = taxsign::signSha1(opened->identity.key.get(), "SignedInfo");
        if (caf->desde != (k == 0 ? 1 : 501) || !taxsign::verifySha1(caf->publicKey.get(), "DD", frmt) ||
            !taxsign::verifySha1(opened->identity.key.get(), "SignedInfo", value)) {
          ++wrong;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
