#pragma once
// What the central server asks of the signed-in user's role before it answers a call: the
// permission keys ("catalog", "catalog.prices", "sales.customers"…), any one of which lets
// the call through. A call with no key is the terminal's or the user's own (signing in,
// the sync, the bell, the reference lists every form picks from) and is open to any
// session.
#include <string>
#include <vector>

namespace morvia::test {

// The keys that let a call to `path` ("/pricelist.PriceListService/ListItemPrices")
// through; empty when any signed-in user may make it.
std::vector<std::string> permissionKeysForCall(const std::string& path);

// Whether a role granting `roleKeys` allows `key`, as the server reads a role: keys are
// compared trimmed and lower-cased; a role without keys is unrestricted; a module key
// allows the module; a section key needs its module, and the section itself when the
// role names any section of that module.
bool roleAllows(const std::vector<std::string>& roleKeys, const std::string& key);

}  // namespace morvia::test
