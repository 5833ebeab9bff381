#pragma once
// The catalogue items the price-list tests price, shared by the suite's files.
#include "features/price_lists/domain/price_list_entities.h"

namespace price_items {
inline const morvia::PriceItemRef kCoffee = morvia::PriceItemRef::product("p1");
inline const morvia::PriceItemRef kTea = morvia::PriceItemRef::product("p2");
inline const morvia::PriceItemRef kBread = morvia::PriceItemRef::product("p3");
inline const morvia::PriceItemRef kWash = morvia::PriceItemRef::service("s1");
}  // namespace price_items
