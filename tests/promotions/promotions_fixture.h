#pragma once
// A scope wired as the back office runs it: the gRPC test server as the main channel,
// a real preference file for the session and a real database file.
#include "api/api_test_support.h"
#include "core/providers/failure.h"
#include "core/providers/scope.h"
#include "features/promotions/data/promotion_grpc_datasource.h"
#include "grpc/grpc_test_server.h"
#include "proto/category.pb.h"
#include "proto/promotion.pb.h"
#include "test_helpers.h"
#include "test_preferences.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace morvia::test {

inline const std::string kListPromotions = "/promotion.PromotionService/ListPromotions";
inline const std::string kCreatePromotion = "/promotion.PromotionService/CreatePromotion";
inline const std::string kUpdatePromotion = "/promotion.PromotionService/UpdatePromotion";
inline const std::string kPromotionsSync = "/promotion.PromotionService/GetPromotionsSync";
inline const std::string kListCategories = "/category.CategoryService/ListCategories";

// A server promotion message.
promotion::PromotionItem promotionItem(const std::string& id, const std::string& name, bool active = true);

class PromotionsFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void signIn(const QString& orgId = QStringLiteral("org-1"));
  // Every list call is answered with these promotions.
  void replyList(const QList<promotion::PromotionItem>& items);

  QTemporaryDir dir;
  GrpcTestServer server;
  std::shared_ptr<TestPreferences> prefs = std::make_shared<TestPreferences>();
  Scope scope;
};

}  // namespace morvia::test
