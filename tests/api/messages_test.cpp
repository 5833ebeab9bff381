// The wire form of the generated messages: what the schema in proto/ promises callers.
#include "proto/auth.pb.h"
#include "proto/invoice.pb.h"
#include "proto/product.pb.h"
#include "proto/promotion.pb.h"
#include "proto/sale.pb.h"
#include "proto/sync.pb.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace morvia;
using google::protobuf::internal::WireFormatLite;

namespace {

// The tags of the top-level fields, in the order they were written.
std::vector<int> tagsOf(const std::string& bytes) {
  // Only tags are read and each value is skipped. ReadTag gives 0 at the end of the input, which
  // ends the loop; a value that cannot be skipped ends it early.
  google::protobuf::io::CodedInputStream in(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
  std::vector<int> tags;
  while (uint32_t tag = in.ReadTag()) {
    // A tag holds the field number above three bits of wire type: 0x12 is 18, which is field 2
    // with wire type 2.
    tags.push_back(static_cast<int>(WireFormatLite::GetTagFieldNumber(tag)));
    if (!WireFormatLite::SkipField(&in, tag)) break;
  }
  return tags;
}

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The byte must be unsigned: as a signed char, 0xc0 would be negative and index outside the
  // digits.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace

TEST(Messages, EmptyMessagesAreZeroBytesAndZeroBytesDecodeToAnEmptyMessage) {
  EXPECT_EQ(auth::SignOutRequest().SerializeAsString(), "");
  EXPECT_EQ(product::ProductItem().SerializeAsString(), "") << "fields at their defaults are not written";

  product::ProductItem product;
  ASSERT_TRUE(product.ParseFromString(""));
  EXPECT_EQ(product.ByteSizeLong(), 0u);
  sync::SyncEvent event;
  ASSERT_TRUE(event.ParseFromString(""));
  // With no bytes to read, no member of the group is chosen, and this is how a reader recognises
  // an event it has nothing to do for.
  EXPECT_EQ(event.event_case(), sync::SyncEvent::EVENT_NOT_SET);
}

TEST(Messages, TagsAreTheServersWithTheirGaps) {
  sync::WatchChangesRequest watch;
  watch.set_device_id("dev-1");
  watch.add_known_versions()->set_entity("products");
  EXPECT_EQ(tagsOf(watch.SerializeAsString()), (std::vector<int>{2, 3})) << "nothing is written for tag 1";
  // 0x12 is field 2 as length-delimited data, and 0x05 is the length of "dev-1".
  EXPECT_EQ(watch.SerializeAsString().substr(0, 2), std::string("\x12\x05", 2));

  auth::SignInResponse signIn;
  signIn.set_org_id("o");
  signIn.set_user_id("u");
  signIn.set_name("n");
  signIn.set_email("e");
  signIn.set_role("r");
  signIn.add_store_ids("s");
  signIn.add_modules("m");
  signIn.set_force_change_password(true);
  signIn.set_session_token("t");
  signIn.set_last_name("l");
  // Fields are written by ascending number, so the jump from 1 to 3 shows that number 2 is not
  // used by this message.
  EXPECT_EQ(tagsOf(signIn.SerializeAsString()), (std::vector<int>{1, 3, 4, 5, 6, 7, 8, 9, 10, 11}));

  invoice::CreateInvoiceRequest invoice;
  invoice.set_device_id("d");
  invoice.set_dte_code(33);
  invoice.set_folio(7);
  invoice.set_dte_xml("<DTE/>");
  invoice.set_sale_local_id("s");
  invoice.set_rut("1-9");
  invoice.set_fma_pago(1);
  invoice.add_detalle()->set_nombre("x");
  invoice.add_referencias()->set_folio_ref(3);
  // The value does not fit in 32 bits, so the field has to be a 64-bit one.
  invoice.set_internal_code(1234567890123456);
  EXPECT_EQ(tagsOf(invoice.SerializeAsString()), (std::vector<int>{2, 3, 4, 5, 7, 8, 14, 15, 16, 17}));
}

TEST(Messages, UnknownFieldsDecodeAndAreWrittenBackUnchanged) {
  auth::SignInResponse known;
  known.set_org_id("org");
  known.set_session_token("tok");
  // Tag 2 (not part of the message) as text, and tag 40 as a varint.
  const std::string unknown = std::string("\x12\x03" "old", 5) + std::string("\xc0\x02\x07", 3);
  // The second unknown field starts with 0xc0 0x02, a varint of 64 + 2 * 128 = 320. That is 40
  // shifted left by three with wire type 0, and the value 7 follows.
  const std::string received = known.SerializeAsString() + unknown;

  auth::SignInResponse decoded;
  ASSERT_TRUE(decoded.ParseFromString(received));
  EXPECT_EQ(decoded.org_id(), "org");
  EXPECT_EQ(decoded.session_token(), "tok");
  const std::string again = decoded.SerializeAsString();
  // The end of the new bytes is compared with the unknown part alone, and the size check below
  // rules out anything added or lost before it.
  EXPECT_EQ(hex(again.substr(again.size() - unknown.size())), hex(unknown)) << "unknown fields follow the known ones";
  EXPECT_EQ(again.size(), received.size());
}

TEST(Messages, SingularMessageFieldsHavePresence) {
  product::ProductItem product;
  EXPECT_FALSE(product.has_category());
  EXPECT_EQ(product.category().name(), "") << "reading an unset message gives an empty one";
  EXPECT_FALSE(product.has_category()) << "reading does not set it";

  // Unlike the plain getter, mutable_category creates the message, so the product has a category
  // from here on.
  product.mutable_category()->set_id("c1");
  product::ProductItem decoded;
  ASSERT_TRUE(decoded.ParseFromString(product.SerializeAsString()));
  EXPECT_TRUE(decoded.has_category());
  EXPECT_EQ(decoded.category().id(), "c1");

  // An empty category that was set still travels and stays present.
  product::ProductItem emptyCategory;
  emptyCategory.mutable_category();
  // ParseFromString clears its target first, so the presence found below comes from these bytes
  // and not from the category decoded before.
  ASSERT_TRUE(decoded.ParseFromString(emptyCategory.SerializeAsString()));
  EXPECT_TRUE(decoded.has_category());
}

TEST(Messages, OneMemberOfTheSyncEventGroupIsSetAtATime) {
  sync::SyncEvent event;
  event.mutable_entity_changed()->set_entity("products");
  // Setting a second member of the group clears the first, so "products" is lost here.
  event.mutable_task()->set_id(9);
  EXPECT_FALSE(event.has_entity_changed());
  EXPECT_TRUE(event.has_task());

  // Both members on the wire, entityChanged first: the last one read wins.
  sync::SyncEvent first;
  first.mutable_entity_changed()->set_entity("products");
  sync::SyncEvent second;
  second.mutable_task()->set_task("reset");
  sync::SyncEvent decoded;
  // Protobuf lets serialised messages be joined: parsing the result merges them in order, as if
  // one sender had written both fields.
  ASSERT_TRUE(decoded.ParseFromString(first.SerializeAsString() + second.SerializeAsString()));
  EXPECT_EQ(decoded.event_case(), sync::SyncEvent::kTask);
  EXPECT_EQ(decoded.task().task(), "reset");
  EXPECT_FALSE(decoded.has_entity_changed());

  // 0x12 0x02 opens field 2 with two bytes of content, and 0x08 0x05 is field 1 of the task as the
  // varint 5.
  ASSERT_TRUE(decoded.ParseFromString(std::string("\x12\x02\x08\x05", 4)));  // task in tag 2, id 5
  EXPECT_TRUE(decoded.has_task());
  EXPECT_EQ(decoded.task().id(), 5);
  EXPECT_FALSE(decoded.has_entity_changed());
}

TEST(Messages, RepeatedTextKeepsEmptyElements) {
  auth::SignInResponse response;
  response.add_store_ids("a");
  response.add_store_ids("");
  response.add_store_ids("b");
  const std::string bytes = response.SerializeAsString();
  // 0x3a is field 7 with a length, and the empty element is its tag followed by length 0. The
  // literals are split because "a" and "b" are hex digits and would otherwise be read as part of
  // the escape before them.
  EXPECT_EQ(hex(bytes), hex(std::string("\x3a\x01" "a" "\x3a\x00" "\x3a\x01" "b", 8)));
  auth::SignInResponse decoded;
  ASSERT_TRUE(decoded.ParseFromString(bytes));
  ASSERT_EQ(decoded.store_ids_size(), 3);
  EXPECT_EQ(decoded.store_ids(1), "");
}

TEST(Messages, NegativeInt32TakesTenBytesAndRoundTrips) {
  sale::SaleItemInput item;
  item.set_quantity(-3);
  const std::string bytes = item.SerializeAsString();
  // A negative int32 is widened to 64 bits, which fill ten groups of seven bits. With the one-byte
  // tag that makes 11, where a positive 3 would take 2 in all.
  EXPECT_EQ(bytes.size(), 11u) << "tag plus the 64-bit two's complement varint";
  sale::SaleItemInput decoded;
  ASSERT_TRUE(decoded.ParseFromString(bytes));
  EXPECT_EQ(decoded.quantity(), -3);
}

TEST(Messages, PromotionDaysArePackedAndReadEitherWay) {
  promotion::PromotionRule rule;
  rule.add_days(1);
  rule.add_days(3);
  rule.add_days(7);
  // 12 is field 2 with a length, 03 counts the bytes, and 01, 03 and 07 are the days.
  EXPECT_EQ(hex(rule.SerializeAsString()), "1203010307") << "one record holding every day";

  promotion::PromotionRule decoded;
  // 0x10 is field 2 as a single varint, so here each day has its own tag. A parser must accept
  // this form as well as the packed one.
  ASSERT_TRUE(decoded.ParseFromString(std::string("\x10\x02\x10\x04", 4)));  // unpacked
  ASSERT_EQ(decoded.days_size(), 2);
  EXPECT_EQ(decoded.days(1), 4);
}

TEST(Messages, AnInvalidEncodingFailsToDecode) {
  auth::SignInResponse decoded;
  // Field 1 announces five bytes, but only two follow.
  EXPECT_FALSE(decoded.ParseFromString(std::string("\x0a\x05" "ab", 4))) << "length past the end";
  // 0x0f is 15, that is field 1 with the low three bits set to 7.
  EXPECT_FALSE(decoded.ParseFromString(std::string("\x0f", 1))) << "wire type 7 does not exist";
}
