#include "xml_signature.h"

#include "document_xml.h"
#include "errors.h"
#include "xml_util.h"

namespace taxsign {

namespace {

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
constexpr const char* kDteOpen = "<DTE xmlns=\"http://www.sii.cl/SiiDte\" version=\"1.0\">";
constexpr const char* kDsigNs = "http://www.w3.org/2000/09/xmldsig#";

// SignedInfo as it stands in the document (`canonical` false), or in its canonical form
// (inclusive C14N inside Signature: the namespace it inherits written on it, empty
// elements as start and end tags), which is what the signature covers. Every value in
// it (the ID of type and folio, Base64) needs no escaping.
std::string signedInfo(const std::string& id, const std::string& digestB64, bool canonical) {
  const auto empty = [canonical](const std::string& name, const std::string& algorithm) {
    return "<" + name + " Algorithm=\"" + algorithm + (canonical ? "\"></" + name + ">" : "\"/>");
  };
  return std::string(canonical ? "<SignedInfo xmlns=\"" + std::string(kDsigNs) + "\">" : "<SignedInfo>") +
         empty("CanonicalizationMethod", "http://www.w3.org/TR/2001/REC-xml-c14n-20010315") +
         empty("SignatureMethod", "http://www.w3.org/2000/09/xmldsig#rsa-sha1") + "<Reference URI=\"#" + id + "\">" +
         empty("DigestMethod", "http://www.w3.org/2000/09/xmldsig#sha1") + "<DigestValue>" + digestB64 +
         "</DigestValue></Reference></SignedInfo>";
}

std::string assemble(const std::string& documento, const std::string& signature) {
  return std::string(kDeclaration) + kDteOpen + documento + signature + "</DTE>";
}

std::string signatureElement(const std::string& info, const std::string& value, const std::string& key) {
  return std::string("<Signature xmlns=\"") + kDsigNs + "\">" + info + "<SignatureValue>" + value + "</SignatureValue>" + key +
         "</Signature>";
}

xmlNode* documentoOf(xmlDoc* doc) {
  xmlNode* root = xmlDocGetRootElement(doc);
  xmlNode* documento = childElement(root, "Documento");
  if (documento == nullptr) fail("El documento firmado no tiene el elemento Documento");
  return documento;
}

}  // namespace

std::string keyInfoElement(const Identity& identity) {
  return "<KeyInfo><KeyValue><RSAKeyValue><Modulus>" + base64Encode(rsaModulus(identity.key.get())) +
         "</Modulus><Exponent>" + base64Encode(rsaExponent(identity.key.get())) +
         "</Exponent></RSAKeyValue></KeyValue><X509Data><X509Certificate>" +
         base64Encode(certificateDer(identity.cert.get())) + "</X509Certificate></X509Data></KeyInfo>";
}

std::string signDte(const std::string& documentoLatin1, const std::string& id, EVP_PKEY* key, const std::string& keyInfo) {
  // The digest covers Documento as it stands inside DTE, so the default namespace
  // inherited from DTE is part of the canonical bytes.
  const std::string unsignedDte = assemble(documentoLatin1, "");
  XmlDoc parsed = parseXmlSafely(unsignedDte, nullptr, "El documento");
  const std::string digest = base64Encode(sha1(canonicalize(parsed.get(), documentoOf(parsed.get()))));

  // SignedInfo is ours alone, so its canonical form is written directly rather than read
  // back from a parse of the whole document; the check of the finished document runs the
  // real canonicalisation and refuses any difference.
  const std::string value = base64Encode(signSha1(key, signedInfo(id, digest, true)));
  return assemble(documentoLatin1, signatureElement(signedInfo(id, digest, false), value, keyInfo));
}

void verifySignedDte(const std::string& dteLatin1, EVP_PKEY* certKey, EVP_PKEY* cafPublicKey) {
  XmlDoc doc = parseXmlSafely(dteLatin1, nullptr, "El documento firmado");
  xmlNode* documento = documentoOf(doc.get());
  xmlNode* signature = childElement(xmlDocGetRootElement(doc.get()), "Signature");
  xmlNode* info = childElement(signature, "SignedInfo");
  xmlNode* reference = childElement(info, "Reference");
  if (signature == nullptr || signature->ns == nullptr ||
      std::string(reinterpret_cast<const char*>(signature->ns->href)) != kDsigNs || reference == nullptr) {
    fail("El documento firmado no tiene una firma XML completa");
  }
  xmlChar* idAttr = xmlGetProp(documento, BAD_CAST "ID");
  xmlChar* uriAttr = xmlGetProp(reference, BAD_CAST "URI");
  const std::string id = idAttr ? reinterpret_cast<const char*>(idAttr) : "";
  const std::string uri = uriAttr ? reinterpret_cast<const char*>(uriAttr) : "";
  xmlFree(idAttr);
  xmlFree(uriAttr);
  if (id.empty() || uri != "#" + id) fail("La firma no apunta al Documento");

  const std::string digest = sha1(canonicalize(doc.get(), documento));
  if (base64Decode(childText(reference, "DigestValue"), "DigestValue") != digest) {
    fail("La verificación del documento firmado falló: el resumen no coincide");
  }
  const std::string value = base64Decode(childText(signature, "SignatureValue"), "SignatureValue");
  if (!verifySha1(certKey, canonicalize(doc.get(), info), value)) {
    fail("La verificación del documento firmado falló: la firma no es válida");
  }

  // The timbre is checked on the exact bytes a reader of the document will take.
  const std::string dd = extractElement(dteLatin1, "DD");
  const std::string frmt = base64Decode(childText(findElement(documento, "TED"), "FRMT"), "FRMT");
  if (!verifySha1(cafPublicKey, dd, frmt)) fail("La verificación del timbre falló: FRMT no corresponde al CAF");
}

}  // namespace taxsign
