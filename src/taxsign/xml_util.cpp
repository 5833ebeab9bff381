/*
 * Wraps libxml2 for the rest of the signer: strict parsing, lookup by element name, text
 * extraction and canonical bytes. parseXmlSafely returns an owning XmlDoc, and the node pointers
 * the lookups give point into that tree, so they are valid only while it lives. Lookups report
 * absence as null or empty text, while parsing and canonicalising stop through fail.
 */
#include "xml_util.h"

#include "errors.h"

#include <cstring>
#include <mutex>

#include <libxml/c14n.h>
#include <libxml/parser.h>

namespace taxsign {

namespace {

// call_once makes concurrent first callers wait until the library is initialised.
void initParserOnce() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

bool contains(std::string_view hay, std::string_view needle) { return hay.find(needle) != std::string_view::npos; }

bool hasEntityNodes(xmlNode* node) {
  for (xmlNode* n = node; n != nullptr; n = n->next) {
    if (n->type == XML_ENTITY_REF_NODE || n->type == XML_ENTITY_DECL || n->type == XML_DTD_NODE) return true;
    if (n->children != nullptr && n->type == XML_ELEMENT_NODE && hasEntityNodes(n->children)) return true;
  }
  return false;
}

struct VisibleRoot {
  xmlNode* root;
};

// Callback for xmlC14NExecute: a node is written when the chosen root is the node itself or one of
// its ancestors.
int isVisible(void* user, xmlNode* node, xmlNode* parent) {
  const auto* ctx = static_cast<VisibleRoot*>(user);
  // Namespace nodes arrive as xmlNs (type XML_NAMESPACE_DECL at the same offset) with the
  // element in `parent`; attributes and other nodes carry their own parent link.
  xmlNode* n = (node == nullptr || node->type == XML_NAMESPACE_DECL) ? parent : node;
  for (; n != nullptr; n = n->parent) {
    if (n == ctx->root) return 1;
  }
  return 0;
}

}  // namespace

XmlDoc parseXmlSafely(std::string_view bytes, const char* encoding, const std::string& what) {
  initParserOnce();
  // A plain byte search before parsing, so the text is refused even inside a comment or CDATA
  // section.
  if (contains(bytes, "<!DOCTYPE") || contains(bytes, "<!ENTITY")) {
    fail(what + " contiene una declaración DOCTYPE o de entidades y se rechaza por seguridad");
  }
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (ctxt == nullptr) fail("No se pudo preparar el lector XML");
  // Deliberately not XML_PARSE_NOENT (which would expand entities) nor DTDLOAD/DTDATTR.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
  // A null encoding leaves the choice to the document's own declaration; a given one overrides it.
  xmlDoc* doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr, encoding, options);
  xmlFreeParserCtxt(ctxt);
  // Ownership is taken before the checks, so a refusal below also frees the tree.
  XmlDoc owned(doc);
  if (!owned || xmlDocGetRootElement(doc) == nullptr) fail(what + " no es un XML válido");
  if (doc->intSubset != nullptr || doc->extSubset != nullptr || hasEntityNodes(doc->children)) {
    fail(what + " contiene una declaración DOCTYPE o de entidades y se rechaza por seguridad");
  }
  return owned;
}

// Depth first in document order, starting with `from` itself and going on to its following
// siblings. Names are compared without their namespace prefix.
xmlNode* findElement(xmlNode* from, const char* name) {
  for (xmlNode* n = from; n != nullptr; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0) return n;
    if (xmlNode* found = findElement(n->children, name)) return found;
  }
  return nullptr;
}

// Looks at direct children only. A null parent gives null, so lookups can be chained and just the
// last result tested.
xmlNode* childElement(xmlNode* parent, const char* name) {
  if (parent == nullptr) return nullptr;
  for (xmlNode* n = parent->children; n != nullptr; n = n->next) {
    if (n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0) return n;
  }
  return nullptr;
}

// A missing element and an empty one both give an empty string.
std::string elementText(xmlNode* node) {
  if (node == nullptr) return {};
  xmlChar* content = xmlNodeGetContent(node);
  if (content == nullptr) return {};
  std::string out(reinterpret_cast<const char*>(content));
  xmlFree(content);
  return out;
}

std::string childText(xmlNode* parent, const char* name) { return elementText(childElement(parent, name)); }

// Inclusive C14N 1.0 without comments, over the subtree of `element` but in the context of the
// whole document.
std::string canonicalize(xmlDoc* doc, xmlNode* element) {
  VisibleRoot root{element};
  xmlOutputBufferPtr buf = xmlAllocOutputBuffer(nullptr);
  if (buf == nullptr) fail("No se pudo canonicalizar el XML");
  const int rc = xmlC14NExecute(doc, &isVisible, &root, XML_C14N_1_0, nullptr, 0, buf);
  std::string out;
  if (rc >= 0) {
    const xmlChar* content = xmlOutputBufferGetContent(buf);
    out.assign(reinterpret_cast<const char*>(content), xmlOutputBufferGetSize(buf));
  }
  // Closing frees the content, so it is copied first; closing before fail releases the buffer on
  // the error path too.
  xmlOutputBufferClose(buf);
  if (rc < 0) fail("No se pudo canonicalizar el XML");
  return out;
}

}  // namespace taxsign
