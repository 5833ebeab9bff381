/*
 * Holds the schema as macros that expand to nothing until a consumer passes in its own. A column
 * list applies C to each column in the written order, and the table list hands every column list
 * to T by name, so T can expand it again with another C. Kinds, presences and flags are bare words
 * that the consumer must give a meaning, and each key list keeps its parentheses so that its
 * commas don't split the arguments. decl::isWellFormed can test the result: matching snake_case
 * names, defaults that fit the kind, and keys that name existing columns. Reordering or renaming
 * an entry therefore changes all that is generated from it.
 */
#pragma once
// The one description of the local database's 26 tables. Everything else (DDL text,
// row records, change sets, descriptors, reading, validation, text and JSON forms,
// equality) is generated from these lists, so nothing can drift apart.
//
// Column entries: C(field, "sql_name", Kind, Presence, "referenced table")
//   Kind      Text | Integer | Real | Boolean | DateTime
//   Presence  Req     NOT NULL without default: an insert must give it
//             Def(v)  NOT NULL with the default v (typed: false, 0, 19.0, "unit")
//             Opt     NULL (nullable columns never have a default)
//   the last argument names the parent table of a foreign key on its id, or "".
//
// Table entries, in creation order (every referenced table comes before its children):
//   T(getter, Plural, Record, "sql_name", COLUMNS, (primary key), (unique keys), Rowid, Insert, Copy)
//   Plural names the change set (PluralCompanion) and the descriptor (PluralTable).
//   Rowid     WithRowid | NoRowid: whether the change set has the trailing `rowid`
//   Insert    WithInsert | NoInsert: whether the change set has the `insert` constructor
//   Copy      NoCopy | CopySearchNameText | CopySearchName: the change set's `copyWith`,
//             which the data-access objects use to add the search columns

#define MORVIA_PRODUCTS_COLUMNS(C)                         \
  C(id, "id", Text, Req, "")                               \
  C(orgId, "org_id", Text, Req, "")                        \
  C(sku, "sku", Text, Req, "")                             \
  C(name, "name", Text, Req, "")                           \
  C(barcode, "barcode", Text, Opt, "")                     \
  C(brandId, "brand_id", Text, Opt, "")                    \
  C(unitPriceCents, "unit_price_cents", Integer, Req, "")  \
  C(netPriceCents, "net_price_cents", Integer, Def(0), "") \
  C(costCents, "cost_cents", Integer, Def(0), "")          \
  C(taxRatePct, "tax_rate_pct", Real, Def(19.0), "")       \
  C(isTaxExempt, "is_tax_exempt", Boolean, Def(false), "") \
  C(isPack, "is_pack", Boolean, Def(false), "")            \
  C(saleType, "sale_type", Text, Def("unit"), "")          \
  C(priceUnit, "price_unit", Text, Def("unit"), "")        \
  C(stockUnit, "stock_unit", Text, Def("unit"), "")        \
  C(saleUnit, "sale_unit", Text, Def("unit"), "")          \
  C(scalePlu, "scale_plu", Text, Opt, "")                  \
  C(isPinned, "is_pinned", Boolean, Def(false), "")        \
  C(minSaleQty, "min_sale_qty", Real, Opt, "")             \
  C(categoryId, "category_id", Text, Opt, "")              \
  C(categoryName, "category_name", Text, Opt, "")          \
  C(categoryPath, "category_path", Text, Opt, "")          \
  C(categorySlug, "category_slug", Text, Opt, "")          \
  C(imagePath, "image_path", Text, Opt, "")                \
  C(searchName, "search_name", Text, Def(""), "")          \
  C(searchText, "search_text", Text, Def(""), "")          \
  C(active, "active", Boolean, Def(true), "")              \
  C(createdAt, "created_at", DateTime, Req, "")            \
  C(updatedAt, "updated_at", DateTime, Req, "")

// The two ids form the primary key, so a component appears at most once in a pack, and its count
// goes into quantity. A pack P with six pieces of A is one row (P, A, 6.0); a second row for P and
// A breaks the key. Neither id names a parent table, so no foreign key ties these rows to
// products, and a pack can be stored before its components are.
#define MORVIA_PRODUCT_PACK_ITEMS_COLUMNS(C)                   \
  C(packProductId, "pack_product_id", Text, Req, "")           \
  C(componentProductId, "component_product_id", Text, Req, "") \
  C(quantity, "quantity", Real, Req, "")

// The settings of all reward types share one row. The reward numbers have defaults and are never
// NULL, so a setting that was left out reads the same as one stored as 0, and rewardType, which
// has no default, has to tell which of them count. The validity bounds are Text, not DateTime, and
// can't be NULL either, so an IS NULL test on them matches no row. An insert that leaves active
// out creates an active promotion. This table must stay ahead of promotion_rules and
// promotion_targets, which refer to its id.
#define MORVIA_PROMOTIONS_COLUMNS(C)                                          \
  C(id, "id", Text, Req, "")                                                  \
  C(orgId, "org_id", Text, Req, "")                                           \
  C(name, "name", Text, Req, "")                                              \
  C(description, "description", Text, Opt, "")                                \
  C(rewardType, "reward_type", Text, Req, "")                                 \
  C(rewardPct, "reward_pct", Real, Def(0.0), "")                              \
  C(rewardMaxDiscountCents, "reward_max_discount_cents", Integer, Def(0), "") \
  C(rewardAmountCents, "reward_amount_cents", Integer, Def(0), "")            \
  C(rewardPer, "reward_per", Text, Def("sale"), "")                           \
  C(rewardBuy, "reward_buy", Integer, Def(0), "")                             \
  C(rewardPay, "reward_pay", Integer, Def(0), "")                             \
  C(rewardBundlePriceCents, "reward_bundle_price_cents", Integer, Def(0), "") \
  C(priority, "priority", Integer, Def(0), "")                                \
  C(exclusive, "exclusive", Boolean, Def(false), "")                          \
  C(validFrom, "valid_from", Text, Def(""), "")                               \
  C(validTo, "valid_to", Text, Def(""), "")                                   \
  C(active, "active", Boolean, Def(true), "")                                 \
  C(createdAt, "created_at", DateTime, Req, "")                               \
  C(updatedAt, "updated_at", DateTime, Req, "")

// Only id is unique, so a promotion can have many rules, also several with the same ruleType. As
// with the rewards, one row has room for the settings of every rule type, and those not given take
// their defaults instead of NULL. The promotion must be stored before its rules wherever SQLite
// enforces foreign keys, which it does per connection. The days, times, tags and ids are plain
// Text, so the schema doesn't check their format.
#define MORVIA_PROMOTION_RULES_COLUMNS(C)                        \
  C(id, "id", Text, Req, "")                                     \
  C(promotionId, "promotion_id", Text, Req, "promotions")        \
  C(ruleType, "rule_type", Text, Req, "")                        \
  C(days, "days", Text, Def(""), "")                             \
  C(timeFrom, "time_from", Text, Def(""), "")                    \
  C(timeTo, "time_to", Text, Def(""), "")                        \
  C(minSubtotalCents, "min_subtotal_cents", Integer, Def(0), "") \
  C(minQuantity, "min_quantity", Real, Def(0.0), "")             \
  C(tags, "tags", Text, Def(""), "")                             \
  C(ids, "ids", Text, Def(""), "")

// groupNo defaults to 0, so targets inserted without it all fall into the same group: three such
// rows for one promotion make one group of three, not three groups. mode defaults to "include", so
// any other mode must be given, and matchType has no default at all. targetId may be NULL while
// matchIds may not, so a test for a missing value has to differ between the two. Neither is a
// foreign key.
#define MORVIA_PROMOTION_TARGETS_COLUMNS(C)               \
  C(id, "id", Text, Req, "")                              \
  C(promotionId, "promotion_id", Text, Req, "promotions") \
  C(groupNo, "group_no", Integer, Def(0), "")             \
  C(mode, "mode", Text, Def("include"), "")               \
  C(matchType, "match_type", Text, Req, "")               \
  C(targetId, "target_id", Text, Opt, "")                 \
  C(minQty, "min_qty", Real, Def(0.0), "")                \
  C(matchIds, "match_ids", Text, Def(""), "")

// An insert needs only id, storeId, deviceId and the two timestamps; the rest starts as an active,
// pending sale with all amounts 0. The amounts are stored, not computed from the items, so code
// that changes the items must write them too. shiftLocalId can't be declared a foreign key as it
// stands: decl::isWellFormed refuses a reference on a nullable column, and local_shifts is created
// after this table. The local id is the one that items, promotions and payments refer to, so it
// must not be swapped for serverId once that is known.
#define MORVIA_LOCAL_SALES_COLUMNS(C)                            \
  C(id, "id", Text, Req, "")                                     \
  C(storeId, "store_id", Text, Req, "")                          \
  C(deviceId, "device_id", Text, Req, "")                        \
  C(shiftLocalId, "shift_local_id", Text, Opt, "")               \
  C(customerId, "customer_id", Text, Opt, "")                    \
  C(status, "status", Text, Def("active"), "")                   \
  C(totalCents, "total_cents", Integer, Def(0), "")              \
  C(totalNetCents, "total_net_cents", Integer, Def(0), "")       \
  C(totalExemptCents, "total_exempt_cents", Integer, Def(0), "") \
  C(taxCents, "tax_cents", Integer, Def(0), "")                  \
  C(discountCents, "discount_cents", Integer, Def(0), "")        \
  C(docType, "doc_type", Text, Def("boleta_afecta"), "")         \
  C(soldAt, "sold_at", DateTime, Opt, "")                        \
  C(serverId, "server_id", Text, Opt, "")                        \
  C(shiftId, "shift_id", Text, Opt, "")                          \
  C(syncStatus, "sync_status", Text, Def("pending"), "")         \
  C(createdAt, "created_at", DateTime, Req, "")                  \
  C(updatedAt, "updated_at", DateTime, Req, "")                  \
  C(outcomeShown, "outcome_shown", Boolean, Def(false), "")

// Keeps its own copy of the promotion's name and reward type, and promotionId is not a foreign
// key, so the row still reads the same after the promotion is changed or deleted. Every column is
// required, so the writer must give the discount even when it is 0. The sale must exist first, and
// this table must come before local_sale_promotion_items, its child.
#define MORVIA_LOCAL_SALE_PROMOTIONS_COLUMNS(C)        \
  C(id, "id", Text, Req, "")                           \
  C(saleId, "sale_id", Text, Req, "local_sales")       \
  C(promotionId, "promotion_id", Text, Req, "")        \
  C(name, "name", Text, Req, "")                       \
  C(rewardType, "reward_type", Text, Req, "")          \
  C(discountCents, "discount_cents", Integer, Req, "") \
  C(appliedAt, "applied_at", DateTime, Req, "")

// The product id, name and sku are required even when the service columns are filled, so a service
// line must give values for them as well. quantity is an Integer and can't stand for a fraction:
// an amount of 0.35 belongs in weightQty, with its unit in weightUnit, while quantity stays at its
// default of 1 if left out. unitPriceCents and lineTotalCents have no default and nothing here
// derives one from the other, so whoever changes a quantity or a discount must write the line
// total again.
#define MORVIA_LOCAL_SALE_ITEMS_COLUMNS(C)                             \
  C(id, "id", Text, Req, "")                                           \
  C(saleId, "sale_id", Text, Req, "local_sales")                       \
  C(productId, "product_id", Text, Req, "")                            \
  C(productName, "product_name", Text, Req, "")                        \
  C(productSku, "product_sku", Text, Req, "")                          \
  C(serviceId, "service_id", Text, Opt, "")                            \
  C(serviceName, "service_name", Text, Opt, "")                        \
  C(unitPriceCents, "unit_price_cents", Integer, Req, "")              \
  C(quantity, "quantity", Integer, Def(1), "")                         \
  C(weightQty, "weight_qty", Real, Opt, "")                            \
  C(weightUnit, "weight_unit", Text, Opt, "")                          \
  C(saleUnit, "sale_unit", Text, Opt, "")                              \
  C(manualDiscountCents, "manual_discount_cents", Integer, Def(0), "") \
  C(manualDiscountReason, "manual_discount_reason", Text, Opt, "")     \
  C(promoDiscountCents, "promo_discount_cents", Integer, Def(0), "")   \
  C(lineTotalCents, "line_total_cents", Integer, Req, "")              \
  C(isTaxExempt, "is_tax_exempt", Boolean, Def(false), "")             \
  C(createdAt, "created_at", DateTime, Req, "")

// Links one applied promotion to one line of the sale, so a promotion that touches two lines needs
// two rows, each with its own discountCents. Both parents must be stored first, which is why this
// table follows both of them in the table list. The sale id isn't repeated here; it is reached
// through either parent. freeQty is Real and may be left out, whereas the discount must be given.
#define MORVIA_LOCAL_SALE_PROMOTION_ITEMS_COLUMNS(C)                          \
  C(id, "id", Text, Req, "")                                                  \
  C(salePromotionId, "sale_promotion_id", Text, Req, "local_sale_promotions") \
  C(saleItemId, "sale_item_id", Text, Req, "local_sale_items")                \
  C(discountCents, "discount_cents", Integer, Req, "")                        \
  C(freeQty, "free_qty", Real, Def(0.0), "")

// code is the primary key, so there is one current status per code and a change has to update or
// replace that row; no earlier status is kept. All three columns are required, so an insert can't
// leave the status open.
#define MORVIA_APP_STATUS_COLUMNS(C) \
  C(code, "code", Text, Req, "")     \
  C(name, "name", Text, Req, "")     \
  C(status, "status", Text, Req, "")

// nextNum has no default: a column default here is a fixed value and can't follow leaseStart, so
// the insert must set the starting position itself. Only id is unique, so several leases for the
// same dteCode can exist, even active ones, and a reader has to choose among them by dteCode,
// environment and active. A lease inserted without an environment counts as "production", so one
// for any other environment must say so.
#define MORVIA_SII_FOLIO_LEASES_COLUMNS(C)       \
  C(id, "id", Text, Req, "")                     \
  C(dteCode, "dte_code", Integer, Req, "")       \
  C(leaseStart, "lease_start", Integer, Req, "") \
  C(leaseEnd, "lease_end", Integer, Req, "")     \
  C(nextNum, "next_num", Integer, Req, "")       \
  C(cafB64, "caf_b64", Text, Req, "")            \
  C(active, "active", Boolean, Def(true), "")    \
  C(createdAt, "created_at", DateTime, Req, "")  \
  C(environment, "environment", Text, Def("production"), "")

// orgId is the primary key, so each organisation has at most one row. Only orgId and updatedAt
// must be given, so a row can be stored before the rest is known, and its presence doesn't prove
// that the configuration is complete. The two certificate dates are the only columns that can be
// NULL. The default of 19.0 for taxRatePct is written separately in products and services, so a
// change here doesn't reach those tables.
#define MORVIA_SII_EMISOR_CONFIG_COLUMNS(C)                  \
  C(orgId, "org_id", Text, Req, "")                          \
  C(rutEmisor, "rut_emisor", Text, Def(""), "")              \
  C(razonSocial, "razon_social", Text, Def(""), "")          \
  C(giroEmis, "giro_emis", Text, Def(""), "")                \
  C(actecoCode, "acteco_code", Text, Def(""), "")            \
  C(dirOrigen, "dir_origen", Text, Def(""), "")              \
  C(cmnaOrigen, "cmna_origen", Text, Def(""), "")            \
  C(ciudadOrigen, "ciudad_origen", Text, Def(""), "")        \
  C(cdgSiiSucur, "cdg_sii_sucur", Text, Def(""), "")         \
  C(fono, "fono", Text, Def(""), "")                         \
  C(email, "email", Text, Def(""), "")                       \
  C(taxRatePct, "tax_rate_pct", Real, Def(19.0), "")         \
  C(nroResol, "nro_resol", Integer, Def(0), "")              \
  C(fchResol, "fch_resol", Text, Def(""), "")                \
  C(sells, "sells", Text, Def(""), "")                       \
  C(scaleEncoding, "scale_encoding", Text, Def(""), "")      \
  C(posLayout, "pos_layout", Text, Def(""), "")              \
  C(certMaterialEnc, "cert_material_enc", Text, Def(""), "") \
  C(certHolderName, "cert_holder_name", Text, Def(""), "")   \
  C(certHolderRut, "cert_holder_rut", Text, Def(""), "")     \
  C(certValidFrom, "cert_valid_from", DateTime, Opt, "")     \
  C(certValidUntil, "cert_valid_until", DateTime, Opt, "")   \
  C(updatedAt, "updated_at", DateTime, Req, "")

// The sale's local id is the primary key, so a sale has at most one row here and a retry must
// update that row instead of adding another. An insert with just saleLocalId and createdAt gives
// dteCode 39, status "pending", nothing reported and 0 refusals; folio, dteXml, internalCode and
// issuedAt stay NULL until they are filled in. In spite of its name saleLocalId is no foreign key,
// so deleting a sale leaves its row here in place.
#define MORVIA_SII_DTE_LOCAL_COLUMNS(C)              \
  C(saleLocalId, "sale_local_id", Text, Req, "")     \
  C(dteCode, "dte_code", Integer, Def(39), "")       \
  C(folio, "folio", Integer, Opt, "")                \
  C(dteXml, "dte_xml", Text, Opt, "")                \
  C(internalCode, "internal_code", Integer, Opt, "") \
  C(status, "status", Text, Def("pending"), "")      \
  C(reported, "reported", Boolean, Def(false), "")   \
  C(lastError, "last_error", Text, Opt, "")          \
  C(issuedAt, "issued_at", DateTime, Opt, "")        \
  C(createdAt, "created_at", DateTime, Req, "")      \
  C(refusals, "refusals", Integer, Def(0), "")       \
  C(xmlSaved, "xml_saved", Boolean, Def(false), "")

// createdAt and lastSeenAt are Text here, while createdAt is a DateTime in the other tables that
// have it, so code that handles those can't be reused for this table unchanged. Nothing limits the
// table to one row: a different id adds a second device. The environment falls back to
// "production", as it does for folio leases.
#define MORVIA_DEVICE_INFO_LOCAL_COLUMNS(C)             \
  C(id, "id", Text, Req, "")                            \
  C(storeId, "store_id", Text, Req, "")                 \
  C(storeName, "store_name", Text, Def(""), "")         \
  C(storeAddress, "store_address", Text, Def(""), "")   \
  C(name, "name", Text, Req, "")                        \
  C(certFingerprint, "cert_fingerprint", Text, Req, "") \
  C(active, "active", Boolean, Def(true), "")           \
  C(createdAt, "created_at", Text, Req, "")             \
  C(lastSeenAt, "last_seen_at", Text, Opt, "")          \
  C(os, "os", Text, Def(""), "")                        \
  C(environment, "environment", Text, Def("production"), "")

// The only table with an Integer key and the only one marked NoRowid. SQLite treats a single
// primary key column of type INTEGER as another name for the rowid, so a separate `rowid` entry
// would set the same value twice. Every column has a default, so no value is required on insert.
// The schema doesn't limit the table to the row with id 1; code that relies on a single row should
// give the id itself.
#define MORVIA_PARAMETERS_COLUMNS(C)                                                  \
  C(id, "id", Integer, Def(1), "")                                                    \
  C(defaultLeaseSize, "default_lease_size", Integer, Def(100), "")                    \
  C(blindCashCount, "blind_cash_count", Boolean, Def(true), "")                       \
  C(commitmentNotifyDaysBefore, "commitment_notify_days_before", Integer, Def(3), "") \
  C(requireOpenShift, "require_open_shift", Boolean, Def(false), "")

// With only code and label given, a kind asks for no reference, gives no change, isn't treated as
// cash and allows a partial payment: allowsPartial is the one flag that defaults to true.
// local_payments stores its method without a foreign key to this table, so removing a kind doesn't
// touch old payments, and a lookup by method may find nothing.
#define MORVIA_PAYMENT_KINDS_COLUMNS(C)                               \
  C(code, "code", Text, Req, "")                                      \
  C(label, "label", Text, Req, "")                                    \
  C(description, "description", Text, Opt, "")                        \
  C(requiresReference, "requires_reference", Boolean, Def(false), "") \
  C(requiresChange, "requires_change", Boolean, Def(false), "")       \
  C(allowsPartial, "allows_partial", Boolean, Def(true), "")          \
  C(isCashEquivalent, "is_cash_equivalent", Boolean, Def(false), "")

// Only id is unique, so a sale can be split over several payments: 3000 by one method and 2000 by
// another are two rows with the same saleId. The amount must be given, while the change counts as
// 0 if left out. The sale has to be stored before its payments.
#define MORVIA_LOCAL_PAYMENTS_COLUMNS(C)              \
  C(id, "id", Text, Req, "")                          \
  C(saleId, "sale_id", Text, Req, "local_sales")      \
  C(method, "method", Text, Req, "")                  \
  C(amountCents, "amount_cents", Integer, Req, "")    \
  C(changeCents, "change_cents", Integer, Def(0), "") \
  C(reference, "reference", Text, Opt, "")            \
  C(createdAt, "created_at", DateTime, Req, "")

// Shares many columns with products, but each list stands alone, so a change to a shared column
// has to be made in both. Unlike products it has no unique key besides id. The category name, path
// and slug are copies held in each row, as there is no category table to join, so a renamed
// category means updating the services as well. Both search columns are present, which is what the
// CopySearchNameText mark in the table entry calls for; rows inserted without them get the default
// and not a text built from the name.
#define MORVIA_SERVICES_COLUMNS(C)                         \
  C(id, "id", Text, Req, "")                               \
  C(orgId, "org_id", Text, Req, "")                        \
  C(name, "name", Text, Req, "")                           \
  C(description, "description", Text, Opt, "")             \
  C(unitPriceCents, "unit_price_cents", Integer, Req, "")  \
  C(netPriceCents, "net_price_cents", Integer, Def(0), "") \
  C(taxRatePct, "tax_rate_pct", Real, Def(19.0), "")       \
  C(pricingMode, "pricing_mode", Text, Def("fixed"), "")   \
  C(minDurationHours, "min_duration_hours", Real, Opt, "") \
  C(categoryId, "category_id", Text, Opt, "")              \
  C(categoryName, "category_name", Text, Opt, "")          \
  C(categoryPath, "category_path", Text, Opt, "")          \
  C(categorySlug, "category_slug", Text, Opt, "")          \
  C(searchName, "search_name", Text, Def(""), "")          \
  C(searchText, "search_text", Text, Def(""), "")          \
  C(active, "active", Boolean, Def(true), "")              \
  C(createdAt, "created_at", DateTime, Req, "")            \
  C(updatedAt, "updated_at", DateTime, Req, "")

// sortOrder defaults to 0, so cities inserted without it tie, and a list sorted by it alone has no
// fixed order among them; a second sort column such as name settles it. customers.city_code is not
// a foreign key to this table, so a customer may hold a code that isn't listed here.
#define MORVIA_CITIES_COLUMNS(C) \
  C(code, "code", Text, Req, "") \
  C(name, "name", Text, Req, "") \
  C(sortOrder, "sort_order", Integer, Def(0), "")

// Unlike sii_dte_local it has an id of its own and a nullable saleLocalId, so an invoice can exist
// without a sale, and one sale can have several. Only id, orgId and the receiver's RUT and name
// are required. The JSON columns default to "[]", an empty array, so a reader can parse them
// without a special case. createdAt is nullable only in this table, so a sort by it has to allow
// for NULL, which SQLite puts first in ascending order. dteCode defaults to 33 here but to 39 in
// sii_dte_local.
#define MORVIA_MANUAL_INVOICES_LOCAL_COLUMNS(C)                             \
  C(id, "id", Text, Req, "")                                                \
  C(orgId, "org_id", Text, Req, "")                                         \
  C(dteCode, "dte_code", Integer, Def(33), "")                              \
  C(environment, "environment", Text, Def("production"), "")                \
  C(saleLocalId, "sale_local_id", Text, Opt, "")                            \
  C(folio, "folio", Integer, Opt, "")                                       \
  C(receptorRut, "receptor_rut", Text, Req, "")                             \
  C(receptorRazonSocial, "receptor_razon_social", Text, Req, "")            \
  C(giro, "giro", Text, Def(""), "")                                        \
  C(direccion, "direccion", Text, Def(""), "")                              \
  C(comuna, "comuna", Text, Def(""), "")                                    \
  C(ciudad, "ciudad", Text, Def(""), "")                                    \
  C(fmaPago, "fma_pago", Integer, Def(1), "")                               \
  C(detalleJson, "detalle_json", Text, Def("[]"), "")                       \
  C(referenciasJson, "referencias_json", Text, Def("[]"), "")               \
  C(detalleProductIdsJson, "detalle_product_ids_json", Text, Def("[]"), "") \
  C(dteXml, "dte_xml", Text, Opt, "")                                       \
  C(internalCode, "internal_code", Integer, Opt, "")                        \
  C(status, "status", Text, Def("pending"), "")                             \
  C(reported, "reported", Boolean, Def(false), "")                          \
  C(lastError, "last_error", Text, Opt, "")                                 \
  C(issuedAt, "issued_at", DateTime, Opt, "")                               \
  C(refusals, "refusals", Integer, Def(0), "")                             \
  C(mntBruto, "mnt_bruto", Boolean, Def(false), "")                        \
  C(createdAt, "created_at", DateTime, Opt, "")

// The code is Text, so leading zeros survive: "011" and "11" are two different keys, where an
// Integer would make them one. acteco_code in sii_emisor_config doesn't refer to this table, so a
// configured code may be absent from it.
#define MORVIA_ACTECO_COLUMNS(C)     \
  C(codigo, "codigo", Text, Req, "") \
  C(descripcion, "descripcion", Text, Req, "")

// One row covers the whole life of a shift: the opening columns are filled on insert, and the
// closing ones stay NULL until it is closed, so closing is an update. NULL and 0 mean different
// things in countedCashCents: no count yet, or a count of nothing. The opening and the closing
// have separate sync times because the row can be sent once for each, so openSyncedAt alone
// doesn't show that the closing went out. Only id is unique, so the schema allows two open shifts
// on one device.
#define MORVIA_LOCAL_SHIFTS_COLUMNS(C)                            \
  C(id, "id", Text, Req, "")                                      \
  C(serverId, "server_id", Text, Opt, "")                         \
  C(storeId, "store_id", Text, Req, "")                           \
  C(deviceId, "device_id", Text, Req, "")                         \
  C(cashierId, "cashier_id", Text, Req, "")                       \
  C(cashierName, "cashier_name", Text, Def(""), "")               \
  C(openingCashCents, "opening_cash_cents", Integer, Def(0), "")  \
  C(openingNotes, "opening_notes", Text, Opt, "")                 \
  C(openedAt, "opened_at", DateTime, Req, "")                     \
  C(closedByCashierId, "closed_by_cashier_id", Text, Opt, "")     \
  C(closedByCashierName, "closed_by_cashier_name", Text, Opt, "") \
  C(countedCashCents, "counted_cash_cents", Integer, Opt, "")     \
  C(expectedCashCents, "expected_cash_cents", Integer, Opt, "")   \
  C(differenceCents, "difference_cents", Integer, Opt, "")        \
  C(closingNotes, "closing_notes", Text, Opt, "")                 \
  C(closedAt, "closed_at", DateTime, Opt, "")                     \
  C(openSyncedAt, "open_synced_at", DateTime, Opt, "")            \
  C(closeSyncedAt, "close_synced_at", DateTime, Opt, "")

// Refers to the shift by its local id, not by serverId, so a movement can be recorded before the
// server knows the shift. This table must stay after local_shifts in the table list. reason is
// required and notes is not. The cashier may be NULL here, though a shift must have one, so a
// reader can't count on a name. syncedAt is NULL until it is set.
#define MORVIA_LOCAL_CASH_MOVEMENTS_COLUMNS(C)                 \
  C(id, "id", Text, Req, "")                                   \
  C(shiftLocalId, "shift_local_id", Text, Req, "local_shifts") \
  C(kind, "kind", Text, Req, "")                               \
  C(amountCents, "amount_cents", Integer, Req, "")             \
  C(reason, "reason", Text, Req, "")                           \
  C(notes, "notes", Text, Opt, "")                             \
  C(cashierId, "cashier_id", Text, Opt, "")                    \
  C(cashierName, "cashier_name", Text, Opt, "")                \
  C(createdAt, "created_at", DateTime, Req, "")                \
  C(syncedAt, "synced_at", DateTime, Opt, "")

// rut is required but not part of a unique key, so two customers can share one, and a lookup by
// rut must be ready for more than one row. The contact columns may be NULL, while tags and
// clientType have defaults and may not. There is no createdAt, so updatedAt is the only time
// stored for a customer.
#define MORVIA_CUSTOMERS_COLUMNS(C)                     \
  C(id, "id", Text, Req, "")                            \
  C(orgId, "org_id", Text, Req, "")                     \
  C(clientType, "client_type", Text, Def("person"), "") \
  C(rut, "rut", Text, Req, "")                          \
  C(name, "name", Text, Req, "")                        \
  C(giro, "giro", Text, Opt, "")                        \
  C(phone, "phone", Text, Opt, "")                      \
  C(email, "email", Text, Opt, "")                      \
  C(note, "note", Text, Opt, "")                        \
  C(cityCode, "city_code", Text, Opt, "")               \
  C(commune, "commune", Text, Opt, "")                  \
  C(streetAddress, "street_address", Text, Opt, "")     \
  C(reference, "reference", Text, Opt, "")              \
  C(facebook, "facebook", Text, Opt, "")                \
  C(twitter, "twitter", Text, Opt, "")                  \
  C(tags, "tags", Text, Def(""), "")                    \
  C(active, "active", Boolean, Def(true), "")           \
  C(updatedAt, "updated_at", DateTime, Req, "")

// priceListId is not part of the key, so an item has one price per organisation and kind: with 900
// stored from list A, a price of 800 from list B has to replace it and can't stand beside it. kind
// is in the key so that items of different kinds may share an id. The key already uses all three
// places of KeyDecl, so a fourth column would need a larger array there. Every column is required,
// including active and netPriceCents, which have defaults in products.
#define MORVIA_PRICE_LIST_ITEMS_COLUMNS(C)                \
  C(orgId, "org_id", Text, Req, "")                       \
  C(kind, "kind", Text, Req, "")                          \
  C(itemId, "item_id", Text, Req, "")                     \
  C(priceListId, "price_list_id", Text, Req, "")          \
  C(unitPriceCents, "unit_price_cents", Integer, Req, "") \
  C(netPriceCents, "net_price_cents", Integer, Req, "")   \
  C(active, "active", Boolean, Req, "")                   \
  C(updatedAt, "updated_at", DateTime, Req, "")

// Has searchName but no searchText, hence CopySearchName in the table entry where products and
// services use CopySearchNameText. products.brand_id is nullable and names no parent, so brands
// can come last in the creation order, and a product may hold a brand id with no row here. Only id
// is unique, so two brands can share a name.
#define MORVIA_BRANDS_COLUMNS(C)                  \
  C(id, "id", Text, Req, "")                      \
  C(orgId, "org_id", Text, Req, "")               \
  C(name, "name", Text, Req, "")                  \
  C(imagePath, "image_path", Text, Opt, "")       \
  C(searchName, "search_name", Text, Def(""), "") \
  C(active, "active", Boolean, Def(true), "")     \
  C(updatedAt, "updated_at", DateTime, Req, "")

// The 26 tables in creation order.
#define MORVIA_DB_TABLES(T)                                                                                                \
  T(products, Products, Product, "products", MORVIA_PRODUCTS_COLUMNS, ("id"),                                              \
    (KeyDecl{{"org_id", "sku"}}, KeyDecl{{"org_id", "barcode"}}), WithRowid, NoInsert, CopySearchNameText)                 \
  T(productPackItems, ProductPackItems, ProductPackItem, "product_pack_items", MORVIA_PRODUCT_PACK_ITEMS_COLUMNS,          \
    ("pack_product_id", "component_product_id"), (), WithRowid, NoInsert, NoCopy)                                          \
  T(promotions, Promotions, Promotion, "promotions", MORVIA_PROMOTIONS_COLUMNS, ("id"), (), WithRowid, NoInsert, NoCopy)   \
  T(promotionRules, PromotionRules, PromotionRule, "promotion_rules", MORVIA_PROMOTION_RULES_COLUMNS, ("id"), (),          \
    WithRowid, NoInsert, NoCopy)                                                                                           \
  T(promotionTargets, PromotionTargets, PromotionTarget, "promotion_targets", MORVIA_PROMOTION_TARGETS_COLUMNS,            \
    ("id"), (), WithRowid, NoInsert, NoCopy)                                                                               \
  T(localSales, LocalSales, LocalSale, "local_sales", MORVIA_LOCAL_SALES_COLUMNS, ("id"), (), WithRowid, NoInsert, NoCopy) \
  T(localSalePromotions, LocalSalePromotions, LocalSalePromotion, "local_sale_promotions",                                 \
    MORVIA_LOCAL_SALE_PROMOTIONS_COLUMNS, ("id"), (), WithRowid, NoInsert, NoCopy)                                         \
  T(localSaleItems, LocalSaleItems, LocalSaleItem, "local_sale_items", MORVIA_LOCAL_SALE_ITEMS_COLUMNS, ("id"),            \
    (), WithRowid, NoInsert, NoCopy)                                                                                       \
  T(localSalePromotionItems, LocalSalePromotionItems, LocalSalePromotionItem, "local_sale_promotion_items",                \
    MORVIA_LOCAL_SALE_PROMOTION_ITEMS_COLUMNS, ("id"), (), WithRowid, NoInsert, NoCopy)                                    \
  T(appStatus, AppStatus, AppStatusData, "app_status", MORVIA_APP_STATUS_COLUMNS, ("code"), (), WithRowid,                 \
    NoInsert, NoCopy)                                                                                                      \
  T(siiFolioLeases, SiiFolioLeases, SiiFolioLease, "sii_folio_leases", MORVIA_SII_FOLIO_LEASES_COLUMNS, ("id"),            \
    (), WithRowid, WithInsert, NoCopy)                                                                                     \
  T(siiEmisorConfig, SiiEmisorConfig, SiiEmisorConfigData, "sii_emisor_config", MORVIA_SII_EMISOR_CONFIG_COLUMNS,          \
    ("org_id"), (), WithRowid, NoInsert, NoCopy)                                                                           \
  T(siiDteLocal, SiiDteLocal, SiiDteLocalData, "sii_dte_local", MORVIA_SII_DTE_LOCAL_COLUMNS, ("sale_local_id"),           \
    (), WithRowid, WithInsert, NoCopy)                                                                                     \
  T(deviceInfoLocal, DeviceInfoLocal, DeviceInfoLocalData, "device_info_local", MORVIA_DEVICE_INFO_LOCAL_COLUMNS,          \
    ("id"), (), WithRowid, NoInsert, NoCopy)                                                                               \
  T(parameters, Parameters, Parameter, "parameters", MORVIA_PARAMETERS_COLUMNS, ("id"), (), NoRowid, NoInsert, NoCopy)     \
  T(paymentKinds, PaymentKinds, PaymentKind, "payment_kinds", MORVIA_PAYMENT_KINDS_COLUMNS, ("code"), (),                  \
    WithRowid, WithInsert, NoCopy)                                                                                         \
  T(localPayments, LocalPayments, LocalPayment, "local_payments", MORVIA_LOCAL_PAYMENTS_COLUMNS, ("id"), (),               \
    WithRowid, NoInsert, NoCopy)                                                                                           \
  T(services, Services, Service, "services", MORVIA_SERVICES_COLUMNS, ("id"), (), WithRowid, NoInsert, CopySearchNameText) \
  T(cities, Cities, City, "cities", MORVIA_CITIES_COLUMNS, ("code"), (), WithRowid, WithInsert, NoCopy)                    \
  T(manualInvoicesLocal, ManualInvoicesLocal, ManualInvoicesLocalData, "manual_invoices_local",                            \
    MORVIA_MANUAL_INVOICES_LOCAL_COLUMNS, ("id"), (), WithRowid, WithInsert, NoCopy)                                       \
  T(acteco, Acteco, ActecoData, "acteco", MORVIA_ACTECO_COLUMNS, ("codigo"), (), WithRowid, WithInsert, NoCopy)            \
  T(localShifts, LocalShifts, LocalShift, "local_shifts", MORVIA_LOCAL_SHIFTS_COLUMNS, ("id"), (), WithRowid,              \
    WithInsert, NoCopy)                                                                                                    \
  T(localCashMovements, LocalCashMovements, LocalCashMovement, "local_cash_movements",                                     \
    MORVIA_LOCAL_CASH_MOVEMENTS_COLUMNS, ("id"), (), WithRowid, WithInsert, NoCopy)                                        \
  T(customers, Customers, Customer, "customers", MORVIA_CUSTOMERS_COLUMNS, ("id"), (), WithRowid, NoInsert, NoCopy)        \
  T(priceListItems, PriceListItems, PriceListItem, "price_list_items", MORVIA_PRICE_LIST_ITEMS_COLUMNS,                    \
    ("org_id", "kind", "item_id"), (), WithRowid, NoInsert, NoCopy)                                                        \
  T(brands, Brands, Brand, "brands", MORVIA_BRANDS_COLUMNS, ("id"), (), WithRowid, NoInsert, CopySearchName)
