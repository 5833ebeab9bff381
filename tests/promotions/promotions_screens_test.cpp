// Screenshots of the promotions page and form at the two window sizes, light and dark,
// written to $MORVIA_TEST_TMP/promotions-screens for people to look at. The test checks
// only that every picture was written and is not blank.
#include "features/promotions/presentation/pages/promotion_form_page.h"
#include "features/promotions/presentation/pages/promotions_page.h"
#include "features/promotions/presentation/widgets/promotion_preview_note.h"
#include "promotions_pages_fixture.h"

#include <QtCore/QDir>
#include <QtCore/QSet>
#include <QtGui/QImage>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace morvia::test {
namespace {

// The server's replies are set once in SetUp and serve both screens: categories for the names in
// the form, and the four samples for the list.
class PromotionsScreensTest : public PromotionsPagesFixture {
 protected:
  void SetUp() override {
    PromotionsPagesFixture::SetUp();
    signIn();
    category::ListCategoriesResponse categories;
    // The columns are id, parent id and path. "jugos" lies under "bebidas", so the pictures
    // include a nested category.
    const char* rows[][3] = {{"bebidas", "", "Bebidas"}, {"jugos", "bebidas", "Bebidas / Jugos"},
                             {"snacks", "", "Snacks"}};
    for (const auto& r : rows) {
      auto* c = categories.add_categories();
      c->set_id(r[0]);
      c->set_parent_id(r[1]);
      c->set_path(r[2]);
    }
    server.reply(kListCategories, categories);
    replyList(samples());
    // Falls back to the system's temporary directory when the variable is not set.
    folder = QDir(qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath())).filePath(QStringLiteral("promotions-screens"));
    QDir().mkpath(folder);
  }

  // The samples differ where the cards do: rules, a long name that has to be cut, chips for
  // priority and exclusivity, an inactive promotion and a bundle.
  static QList<promotion::PromotionItem> samples() {
    auto lunch = withPriority(promotionItem("p-1", "Almuerzo 10%"), 0, false);
    auto* days = lunch.add_rules();
    days->set_rule_type("day_of_week");
    days->add_days(1);
    days->add_days(2);
    auto* time = lunch.add_rules();
    time->set_rule_type("time_range");
    time->set_time_from("12:00");
    time->set_time_to("15:00");
    auto three = withPriority(promotionItem("p-2", "3x2 en bebidas con un nombre bastante largo para cortarse"), 3, true);
    three.mutable_reward()->set_type("free_items");
    three.mutable_reward()->set_buy(3);
    three.mutable_reward()->set_pay(2);
    // promotionItem already added a target for the whole purchase, which would stay beside the
    // category without this.
    three.clear_targets();
    auto* drinks = three.add_targets();
    drinks->set_match_type("category");
    drinks->set_target_id("bebidas");
    auto old = withPriority(promotionItem("p-3", "Liquidación verano", false), -1, false);
    return {lunch, three, old, combo()};
  }

  static promotion::PromotionItem combo() {
    auto item = withPriority(promotionItem("p-4", "Combo once"), 2, false);
    item.mutable_reward()->set_type("bundle_price");
    item.mutable_reward()->set_bundle_price_cents(299000);
    item.clear_targets();
    // The third column serves two purposes: "0" or "1" is the group, and "x" makes the target an
    // exclusion in group 0. So the bundle is jugos plus snacks, with bebidas excluded.
    const char* parts[][3] = {{"category", "jugos", "0"}, {"category", "snacks", "1"}, {"category", "bebidas", "x"}};
    for (const auto& p : parts) {
      auto* t = item.add_targets();
      t->set_match_type(p[0]);
      t->set_target_id(p[1]);
      t->set_mode(p[2][0] == 'x' ? "exclude" : "include");
      t->set_group_no(p[2][0] == '1' ? 1 : 0);
      t->set_min_qty(1);
    }
    return item;
  }

  void shoot(QWidget* widget, QSize size, const QString& name) {
    widget->resize(size);
    widget->show();
    // Layout and late updates need a few turns of the event loop before the picture is taken.
    for (int i = 0; i < 5; ++i) flushEvents();
    const QImage image = widget->grab().toImage();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    // A failed ASSERT leaves shoot() but not the test that called it, so the remaining pictures
    // are still taken.
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    QSet<QRgb> colours;
    // Looking at every seventh pixel in both directions is enough to tell a drawn screen from an
    // empty one, which would have very few colours. More than eight must be found.
    for (int y = 0; y < image.height(); y += 7)
      for (int x = 0; x < image.width(); x += 7) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 8) << name.toStdString() << " looks blank";
  }

  QString folder;
};

// Two themes, two sizes and four pictures each give 16 files, with names such as
// page-1024x700-light.png.
TEST_F(PromotionsScreensTest, PageAndFormInBothThemesAndSizes) {
  for (const bool dark : {false, true}) {
    // The theme is set before the widgets are built, so they start out with it.
    applyAppTheme(dark ? AppTheme::dark() : AppTheme::light());
    const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
    for (const QSize size : {QSize(1024, 700), QSize(1440, 900)}) {
      const QString suffix = QStringLiteral("-%1x%2-%3").arg(size.width()).arg(size.height()).arg(mode);
      {
        // The block ends the page's life before the form is built, so the two are never open
        // together.
        PromotionsPage page(scope, router);
        page.resize(size);
        page.show();
        ASSERT_TRUE(waitUntil([&] { return page.shown() == PromotionsPage::Shown::loaded; }));
        shoot(&page, size, QStringLiteral("page") + suffix);
      }
      {
        PromotionFormPage form(PromotionFormDeps::from(scope), promotionItemToSyncItem(combo()));
        form.resize(size);
        form.show();
        // The summary can name Snacks only when the categories have arrived; until then the form
        // would be pictured without names.
        ASSERT_TRUE(waitUntil([&] { return form.preview()->summaryText().contains("Snacks"); }));
        shoot(&form, size, QStringLiteral("form") + suffix);
        // The range is read after the first picture, when the form has its final size; half of it
        // brings the middle of the form into view.
        form.scrollArea()->verticalScrollBar()->setValue(form.scrollArea()->verticalScrollBar()->maximum() / 2);
        shoot(&form, size, QStringLiteral("form-scope") + suffix);
        form.scrollArea()->verticalScrollBar()->setValue(form.scrollArea()->verticalScrollBar()->maximum());
        shoot(&form, size, QStringLiteral("form-end") + suffix);
      }
    }
  }
}

}  // namespace
}  // namespace morvia::test
