#pragma once
// libxml2 used safely: no network, no entity expansion, no DTD; documents with a DOCTYPE
// or entity declarations are refused before parsing. Plus inclusive C14N of one element.
#include <memory>
#include <string>
#include <string_view>

#include <libxml/tree.h>

namespace taxsign {

struct XmlDocFree { void operator()(xmlDoc* d) const { xmlFreeDoc(d); } };
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocFree>;

// Parses `bytes`; `encoding` forces a character set when not null. `what` names the
// document in error texts ("El CAF", "El documento").
XmlDoc parseXmlSafely(std::string_view bytes, const char* encoding, const std::string& what);

// First element named `name` (local name) at or below `from`, depth first; null when none.
xmlNode* findElement(xmlNode* from, const char* name);
// Direct child element named `name`; null when none.
xmlNode* childElement(xmlNode* parent, const char* name);
// The text content of an element (UTF-8 as libxml2 holds it); empty for null.
std::string elementText(xmlNode* node);
// Text of the child `name`, or empty when absent.
std::string childText(xmlNode* parent, const char* name);

// Inclusive canonical XML 1.0 (without comments) of `element` in its document context:
// namespaces in scope from ancestors are part of the bytes. Output is UTF-8.
std::string canonicalize(xmlDoc* doc, xmlNode* element);

}  // namespace taxsign
