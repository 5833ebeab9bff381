/*
 * Makes everything the tests sign with: RSA keys, a self-signed certificate in two PKCS#12 forms,
 * CAF files and complete boleta and factura requests. The request builders call makeCaf and
 * certificate, wrap the results as Base64 and add the document, so a test changes just the part it
 * is about. Keys and the certificate are created once per process and reused, which lets
 * verifyFrmt check a timbre against a CAF built anew for the same type.
 */
#include "taxsign_material.h"

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace taxsign_test {

namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test material: ") + what);
}

// Test material uses a context of its own with the legacy provider (RC2-40 needs it).
OSSL_LIB_CTX* materialContext() {
  static OSSL_LIB_CTX* ctx = [] {
    OSSL_LIB_CTX* c = OSSL_LIB_CTX_new();
    // Once a provider is loaded by hand, OpenSSL no longer brings in the default one by itself, so
    // both are named.
    OSSL_PROVIDER_load(c, "default");
    OSSL_PROVIDER_load(c, "legacy");
    return c;
  }();
  return ctx;
}

// The caller owns the returned key. The exponent is copied into the context, so e can be freed
// before the key is generated.
EVP_PKEY* rsaKey(int bits, unsigned exponent) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(materialContext(), "RSA", nullptr);
  check(ctx != nullptr && EVP_PKEY_keygen_init(ctx) == 1, "keygen init");
  check(EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, bits) == 1, "bits");
  BIGNUM* e = BN_new();
  BN_set_word(e, exponent);
  check(EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx, e) == 1, "exponent");
  BN_free(e);
  EVP_PKEY* key = nullptr;
  check(EVP_PKEY_keygen(ctx, &key) == 1, "keygen");
  EVP_PKEY_CTX_free(ctx);
  return key;
}

std::string bnParam(EVP_PKEY* key, const char* name) {
  BIGNUM* bn = nullptr;
  check(EVP_PKEY_get_bn_param(key, name, &bn) == 1, "bn param");
  std::string out(static_cast<std::size_t>(BN_num_bytes(bn)), '\0');
  BN_bn2bin(bn, reinterpret_cast<unsigned char*>(out.data()));
  BN_free(bn);
  return out;
}

// Takes over the BIO and frees it. The text is copied out first, as data points into the BIO's own
// buffer.
std::string bioText(BIO* bio) {
  char* data = nullptr;
  const long len = BIO_get_mem_data(bio, &data);
  std::string out(data, static_cast<std::size_t>(len));
  BIO_free(bio);
  return out;
}

std::string sign(EVP_PKEY* key, const std::string& data) {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  std::size_t len = 0;
  check(EVP_DigestSignInit_ex(md, nullptr, "SHA1", materialContext(), nullptr, key, nullptr) == 1, "sign init");
  // With a null buffer this call just reports the largest size. The second call signs and sets len
  // to the real one, which the resize then applies.
  check(EVP_DigestSign(md, nullptr, &len, reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1, "sign");
  std::string sig(len, '\0');
  check(EVP_DigestSign(md, reinterpret_cast<unsigned char*>(sig.data()), &len,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1, "sign");
  EVP_MD_CTX_free(md);
  sig.resize(len);
  return sig;
}

// One key per document type, made on first use and kept until the process ends, so callers must
// not free it. CAFs of the same type with other ranges or text therefore share a modulus. The lock
// lets several threads ask at once.
EVP_PKEY* cafKey(int tipoDte) {
  static std::mutex mutex;
  static std::map<int, EVP_PKEY*> keys;
  std::lock_guard lock(mutex);
  auto& key = keys[tipoDte];
  if (key == nullptr) key = rsaKey(512, 3);
  return key;
}

// A NID of 0 leaves the cipher to OpenSSL's default. The two 2048 values are the iteration counts
// for the encryption and the MAC. The caller keeps ownership of key and cert.
std::string pkcs12(EVP_PKEY* key, X509* cert, int keyNid, int certNid) {
  PKCS12* p12 = PKCS12_create_ex(kPassword.c_str(), "firma", key, cert, nullptr, keyNid, certNid, 2048, 2048, 0,
                                 materialContext(), nullptr);
  check(p12 != nullptr, "pkcs12");
  unsigned char* buf = nullptr;
  const int len = i2d_PKCS12(p12, &buf);
  std::string out(reinterpret_cast<char*>(buf), static_cast<std::size_t>(len));
  OPENSSL_free(buf);
  PKCS12_free(p12);
  return out;
}

Json emisorBoleta() {
  return Json{{"rut_emisor", kRutEmisor},       {"rzn_soc", "Comercial Ñandú Limitada"},
              {"giro_emis", "Venta al por menor"}, {"dir_origen", "Av. Providencia 1234"},
              {"cmna_origen", "Providencia"},   {"ciudad_origen", "Santiago"}};
}

Json envelope(const std::string& caf, bool rc2) {
  const Certificate& c = certificate();
  return Json{{"cert_pfx_b64", base64(rc2 ? c.pfxRc2 : c.pfxModern)},
              {"cert_password", kPassword},
              {"caf_b64", base64(caf)},
              {"skip_caf_expiry", true}};
}

}  // namespace

std::string base64(const std::string& bytes) {
  // The extra byte is for the NUL that EVP_EncodeBlock adds: 5 bytes need 8 characters plus 1. The
  // resize drops it again.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string fromBase64(const std::string& text) {
  std::unique_ptr<BIO, decltype(&BIO_free_all)> b64(BIO_new(BIO_f_base64()), &BIO_free_all);
  // Without this flag the filter expects line breaks in the input, and what base64 writes is one
  // line.
  BIO_set_flags(b64.get(), BIO_FLAGS_BASE64_NO_NL);
  BIO* mem = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
  // From here on the chain is freed as a whole through b64, so mem needs no free of its own.
  BIO_push(b64.get(), mem);
  std::string out(text.size(), '\0');
  const int n = BIO_read(b64.get(), out.data(), static_cast<int>(out.size()));
  // A read that fails or yields nothing ends as an empty string.
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}

std::string utf8ToLatin1(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      // Lead bytes up to 0xC3 reach U+00FF, the end of Latin-1, and later ones throw. Ñ arrives as
      // 0xC3 0x91 and gives (3 << 6) | 0x11 = 0xD1.
      check((c & 0xE0) == 0xC0 && c <= 0xC3 && i + 1 < utf8.size(), "latin-1 text");
      out.push_back(static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F)));
    }
  }
  return out;
}

CafFile makeCaf(const CafOptions& o) {
  EVP_PKEY* key = cafKey(o.tipoDte);
  CafFile caf;
  caf.modulus = base64(bnParam(key, OSSL_PKEY_PARAM_RSA_N));
  caf.exponent = base64(bnParam(key, OSSL_PKEY_PARAM_RSA_E));

  static EVP_PKEY* authority = rsaKey(1024, 65537);
  // This flat form is what the authority key signs. The file carries an indented copy, so the FRMA
  // signature fits the text without the line breaks.
  const std::string da = "<DA><RE>" + o.rut + "</RE><RS>COMERCIAL \xD1" "AND\xDA LIMITADA</RS><TD>" +
                         std::to_string(o.tipoDte) + "</TD><RNG><D>" + std::to_string(o.desde) + "</D><H>" +
                         std::to_string(o.hasta) + "</H></RNG><FA>2026-12-01</FA><RSAPK><M>" + caf.modulus +
                         "</M><E>" + caf.exponent + "</E></RSAPK><IDK>100</IDK></DA>";
  BIO* priv = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey_traditional(priv, key, nullptr, nullptr, 0, nullptr, nullptr);
  BIO* pub = BIO_new(BIO_s_mem());
  PEM_write_bio_PUBKEY(pub, key);
  // Laid out with line breaks and indentation, as the authority's files come.
  std::string indentedDa = da;
  // Each search starts from the beginning again, so earlier insertions don't matter. The closing
  // bracket keeps RS from matching RSAPK.
  for (const char* t : {"<RE>", "<RS>", "<TD>", "<RNG>", "<FA>", "<RSAPK>", "<IDK>", "</DA>"}) {
    const auto at = indentedDa.find(t);
    indentedDa.insert(at, "\n    ");
  }
  // The prolog goes between the declaration and the root element, the place where XML allows a
  // DOCTYPE.
  caf.bytes = "<?xml version=\"1.0\"?>\n" + o.prolog + "<AUTORIZACION>\n<CAF version=\"1.0\">\n  " + indentedDa +
              "\n  <FRMA algoritmo=\"SHA1withRSA\">" + base64(sign(authority, da)) + "</FRMA>\n</CAF>\n<RSASK>" +
              bioText(priv) + "</RSASK>\n<RSAPUBK>" + bioText(pub) + "</RSAPUBK>\n</AUTORIZACION>\n";
  return caf;
}

// Built on the first call and shared after that. Both containers hold the same key and certificate
// under the same password, so certPem can verify what either of them signs.
const Certificate& certificate() {
  static const Certificate cert = [] {
    EVP_PKEY* key = rsaKey(2048, 65537);
    X509* x = X509_new_ex(materialContext(), nullptr);
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 4242);
    // Valid from an hour ago, which leaves room for a clock that runs slightly behind, until 365
    // days ahead.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600L * 24 * 365);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Firmante de Prueba"), -1, -1, 0);
    // Issuer equals subject, so the certificate is its own root and can be given to the verifier
    // as the trusted one.
    X509_set_issuer_name(x, name);
    check(X509_sign(x, key, EVP_sha256()) > 0, "certificate");
    Certificate c;
    c.pfxModern = pkcs12(key, x, 0, 0);
    c.pfxRc2 = pkcs12(key, x, NID_pbe_WithSHA1And3_Key_TripleDES_CBC, NID_pbe_WithSHA1And40BitRC2_CBC);
    BIO* pem = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(pem, x);
    c.certPem = bioText(pem);
    X509_free(x);
    EVP_PKEY_free(key);
    return c;
  }();
  return cert;
}

bool verifyFrmt(const std::string& dd, const std::string& frmtB64, const std::string& modulusB64,
                const std::string& exponentB64) {
  const std::string n = fromBase64(modulusB64), e = fromBase64(exponentB64), sig = fromBase64(frmtB64);
  BIGNUM* bn = BN_bin2bn(reinterpret_cast<const unsigned char*>(n.data()), static_cast<int>(n.size()), nullptr);
  BIGNUM* be = BN_bin2bn(reinterpret_cast<const unsigned char*>(e.data()), static_cast<int>(e.size()), nullptr);
  OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
  OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, bn);
  OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, be);
  // The builder just refers to bn and be until this call, so they have to stay alive up to here.
  OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
  EVP_PKEY_CTX* pctx = EVP_PKEY_CTX_new_from_name(materialContext(), "RSA", nullptr);
  EVP_PKEY* pub = nullptr;
  EVP_PKEY_fromdata_init(pctx);
  EVP_PKEY_fromdata(pctx, &pub, EVP_PKEY_PUBLIC_KEY, params);
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  // A 512-bit key makes 64-byte signatures, so any other size is refused before the verification
  // starts. pub stays null if the import failed, and testing it first keeps it from being used.
  const bool ok = pub != nullptr && sig.size() == 64 &&
                  EVP_DigestVerifyInit_ex(md, nullptr, "SHA1", materialContext(), nullptr, pub, nullptr) == 1 &&
                  EVP_DigestVerify(md, reinterpret_cast<const unsigned char*>(sig.data()), sig.size(),
                                   reinterpret_cast<const unsigned char*>(dd.data()), dd.size()) == 1;
  EVP_MD_CTX_free(md);
  EVP_PKEY_free(pub);
  EVP_PKEY_CTX_free(pctx);
  OSSL_PARAM_free(params);
  OSSL_PARAM_BLD_free(bld);
  BN_free(bn);
  BN_free(be);
  return ok;
}

// Quantity and price both rise with the line: three lines are 1 x 990, 2 x 1090 and 3 x 1190, or
// 6740 in all. The CAF is made for the same type as the document. The exempt boleta test expects
// the total of the first two lines, 3170.
Json boletaRequest(int tipoDte, long folio, int lines, bool rc2) {
  Json detalle = Json::array();
  for (int i = 0; i < lines; ++i) {
    detalle.push_back(Json{{"nombre", "Artículo número " + std::to_string(i + 1)},
                           {"cantidad", i + 1},
                           {"precio", 990 + 100 * i},
                           {"unidad_medida", ""}});
  }
  Json boleta{{"emisor", emisorBoleta()},
              {"tipo_dte", tipoDte},
              {"folio", folio},
              {"fch_emis", "2026-12-14"},
              {"ind_mnt_neto", false},
              {"ind_servicio", 3},
              {"receptor", Json{{"rut", ""}, {"razon_social", ""}}},
              {"detalle", detalle}};
  Json req = envelope(makeCaf({.tipoDte = tipoDte}).bytes, rc2);
  req["boleta"] = boleta;
  return req;
}

// Builds two lines that the amount tests count on: 3 x 1990 less 10 % is 5373, and 0.5 x 3999
// gives 1999, together 7372. Changing a price here changes their expected totals.
Json facturaRequest(int tipoDte, long folio, bool rc2) {
  Json emisor{{"rut_emisor", kRutEmisor},
              {"rzn_soc", "Comercial Ñandú Limitada"},
              {"giro_emis", "Venta al por menor de artículos de ferretería"},
              {"telefono", "+56 2 2345 6789"},
              {"acteco", 475201},
              {"dir_origen", "Av. Providencia 1234"},
              {"cmna_origen", "Providencia"},
              {"ciudad_origen", "Santiago"}};
  Json receptor{{"rut", "96874030-K"},      {"razon_social", "Constructora Peñalolén S.A."},
                {"giro", "Construcción"},  {"direccion", "Camino Real 55"},
                {"comuna", "Peñalolén"},   {"ciudad", "Santiago"}};
  Json detalle = Json::array();
  detalle.push_back(Json{{"nombre", "Martillo carpintero"}, {"cantidad", 3}, {"precio", 1990}, {"descuento_pct", 10},
                         {"codigo", "MAR-001"}});
  detalle.push_back(Json{{"nombre", "Clavos 2\""}, {"cantidad", 0.5}, {"precio", 3999}, {"unidad_medida", "kg"}});
  Json factura{{"emisor", emisor}, {"tipo_dte", tipoDte}, {"folio", folio}, {"fch_emis", "2026-12-14"},
               {"fma_pago", 1},    {"receptor", receptor}, {"detalle", detalle}};
  // The signer refuses a credit note (61) without a reference, so this type gets one.
  if (tipoDte == 61) {
    factura["referencias"] = Json::array({Json{{"tpo_doc_ref", "33"},
                                               {"folio_ref", "120"},
                                               {"razon_ref", "Devolución de mercadería"},
                                               {"cod_ref", 3},
                                               {"fch_ref", "2026-12-10"}}});
  }
  Json req = envelope(makeCaf({.tipoDte = tipoDte}).bytes, rc2);
  req["factura"] = factura;
  return req;
}

}  // namespace taxsign_test
