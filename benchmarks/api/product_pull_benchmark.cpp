// Encoding and decoding a product pull response of 1,000 products, the way a call does
// it: the descriptor's encoder writes one gRPC buffer, its decoder builds the message.
#include "core/grpc/method_descriptor.h"
#include "proto/product.pb.h"

#include <benchmark/benchmark.h>
#include <grpcpp/support/byte_buffer.h>

#include <string>

using namespace morvia;

namespace {

// Builds the same message for a given count on every call, so both benchmarks work on equal
// payloads and their runs compare.
product::ListProductsResponse pullOf(int count) {
  product::ListProductsResponse response;
  for (int i = 0; i < count; ++i) {
    auto* p = response.add_products();
    const std::string n = std::to_string(i);
    // The index is padded to twelve digits to fill the last group of the id: 7 gives
    // "000000000007". An int has at most ten digits, so neither this subtraction nor the barcode's
    // can wrap below zero.
    p->set_id("5f0c6a52-2d1b-4c1e-9a7d-" + std::string(12 - n.size(), '0') + n);
    p->set_org_id("0b7f3f0e-8a64-4d3a-b0a5-3c2d9e1f7a10");
    p->set_sku("SKU-" + n);
    p->set_name("Producto de prueba número " + n);
    p->set_barcode("780" + std::string(10 - n.size(), '0') + n);
    p->set_unit_price_cents(119000 + i);
    p->set_net_price_cents(100000 + i);
    p->set_cost_cents(70000);
    p->set_tax_rate_pct(19.0);
    p->set_category_id("c0ffee00-0000-4000-8000-000000000001");
    p->mutable_category()->set_id("c0ffee00-0000-4000-8000-000000000001");
    p->mutable_category()->set_name("Abarrotes");
    p->set_active(true);
    // Products 0, 10, 20 and so on are sold by weight, priced by the kilogram and stocked in
    // grams, so the message carries both sets of unit strings.
    p->set_sale_type(i % 10 == 0 ? "weight" : "unit");
    p->set_price_unit(i % 10 == 0 ? "kg" : "unit");
    p->set_stock_unit(i % 10 == 0 ? "g" : "unit");
    p->set_sale_unit(i % 10 == 0 ? "kg" : "unit");
    p->set_min_sale_qty(1);
    p->set_brand("Marca");
    p->set_brand_id("b0000000-0000-4000-8000-000000000002");
    p->set_updated_at("2026-01-15T10:00:00.000Z");
    p->set_image_path("products/" + n + ".webp");
    // 20 of 1,000 products are packs (0, 50 ... 950), each holding two of product 1. Index 0 is
    // valid below because the line before it has just added that item.
    if (i % 50 == 0) {
      p->set_is_pack(true);
      p->add_pack_items()->set_product_id("5f0c6a52-2d1b-4c1e-9a7d-000000000001");
      p->mutable_pack_items(0)->set_quantity(2);
    }
  }
  response.set_total(count);
  response.set_page_size(count);
  return response;
}

constexpr MethodDescriptor kProductsSync =
    wire::unaryMethod<product::ListProductsResponse>("/product.ProductService/GetProductsSync");

void BM_EncodeProductPull(benchmark::State& state) {
  const auto response = pullOf(1000);
  for (auto _ : state) {
    grpc::ByteBuffer buffer;
    // The response goes in as the request, so encoding is measured on the same message type that
    // the other benchmark decodes.
    benchmark::DoNotOptimize(kProductsSync.encodeRequest(response, &buffer));
    benchmark::DoNotOptimize(buffer.Length());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(response.ByteSizeLong()));
}
BENCHMARK(BM_EncodeProductPull)->Unit(benchmark::kMicrosecond);

void BM_DecodeProductPull(benchmark::State& state) {
  const auto response = pullOf(1000);
  grpc::ByteBuffer buffer;
  // Encoded once, outside the timed loop; every turn decodes this same buffer, so the decoder has
  // to leave its bytes readable.
  wire::encodeMessage(response, &buffer);
  for (auto _ : state) {
    MessagePtr decoded = kProductsSync.decodeResponse(buffer);
    benchmark::DoNotOptimize(decoded.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(response.ByteSizeLong()));
}
BENCHMARK(BM_DecodeProductPull)->Unit(benchmark::kMicrosecond);

}  // namespace
