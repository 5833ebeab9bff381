// Categories: the tree, the slug and the typed order as pure rules; the list and form
// state over the test server, where an older answer never replaces a newer one.
#include "catalog_fixture.h"
#include "features/catalog/domain/category_rules.h"
#include "features/catalog/presentation/providers/catalog_providers.h"
#include "features/catalog/presentation/providers/category_notifiers.h"

#include <gtest/gtest.h>

namespace morvia::test {
namespace {

// Fills the id, name, parent and order of an entity and leaves its other fields at their defaults.
// The parent comes before the order, so a root that needs an order has to spell out std::nullopt,
// as Bebidas does below.
CategoryEntity category(const QString& id, const QString& name, std::optional<QString> parent = std::nullopt,
                        int order = 0) {
  CategoryEntity c;
  c.id = id;
  c.name = name;
  c.parentId = std::move(parent);
  c.sortOrder = order;
  return c;
}

TEST(CategoryRulesTest, TreeFromTheFlatList) {
  // The rows come unsorted and mix valid links with broken ones: o names a parent that is not in
  // the list, s is its own parent, and x and y are each other's parent.
  const QList<CategoryEntity> flat{category("a", "abarrotes"),
                                   category("z", "Zapatos"),
                                   category("b", "Bebidas", std::nullopt, -1),
                                   category("j", "Jugos", "b", 2),
                                   category("g", "Gaseosas", "b", 1),
                                   category("n", "Néctares", "j"),
                                   category("o", "Huérfana", "no-está"),
                                   category("s", "Sí misma", "s"),
                                   category("x", "Ciclo X", "y"),
                                   category("y", "Ciclo Y", "x")};
  const QList<CategoryNode> roots = buildCategoryTree(flat);
  // Bebidas leads through its order of -1. The other three share order 0 and go by first letter: H
  // is 72, Z is 90 and a is 97. Huérfana is lifted to a root because its parent is unknown, while
  // s, x and y do not show up among the roots, since their parents do exist in the list.
  EXPECT_EQ(namesOf(roots), (QStringList{"Bebidas", "Huérfana", "Zapatos", "abarrotes"}))
      << "order first, then name by code unit: an upper-case initial before any lower-case one";
  EXPECT_EQ(namesOf(roots[0].children), (QStringList{"Gaseosas", "Jugos"}));
  // Index 1 is Jugos once the children are sorted by order (Gaseosas 1, Jugos 2), so this reaches
  // the third level of the tree.
  EXPECT_EQ(namesOf(roots[0].children[1].children), QStringList{"Néctares"});
  EXPECT_TRUE(roots[1].children.isEmpty());
}

TEST(CategoryRulesTest, SlugOfANameAndTheTypedOrder) {
  // Accented vowels, ü and ñ fold to their plain letter, but ç is dropped: "Açaí & Co." loses the
  // ç, turns í into i, and its " & " shrinks to one hyphen, giving "aai-co". A run of spaces,
  // signs or hyphens counts as one hyphen, and none is left at either end.
  const QList<std::pair<QString, QString>> slugs{{"Té Verde  Orgánico!", "te-verde-organico"},
                                                 {"  Ñandú  ", "nandu"},
                                                 {"Vinos -- Tintos", "vinos-tintos"},
                                                 {"-Ofertas-", "ofertas"},
                                                 {"Açaí & Co.", "aai-co"},
                                                 {"ÁÉÍÓÚ ü", "aeiou-u"},
                                                 {"", ""}};
  for (const auto& [name, slug] : slugs) EXPECT_EQ(categorySlug(name), slug) << name.toStdString();

  using Order = std::variant<int, CategoryOrderRefused>;
  // Text that is not a number counts as order 0 and is not refused; a refusal is kept for numbers
  // outside the int range. 2147483647 is the last one accepted and 2147483648 is already too
  // large. The 23-digit row does not fit 64 bits either, yet it must still be reported as too
  // large and not fall back to 0 like "abc".
  const QList<std::pair<QString, Order>> orders{
      {"", 0},
      {" 12 ", 12},
      {"abc", 0},
      {"2147483647", 2147483647},
      {"2147483648", CategoryOrderRefused{"El orden es demasiado grande."}},
      {"99999999999999999999999", CategoryOrderRefused{"El orden es demasiado grande."}},
      {"-2147483649", CategoryOrderRefused{"El orden es demasiado pequeño."}}};
  for (const auto& [text, order] : orders) EXPECT_EQ(categoryOrderFromText(text), order) << text.toStdString();
}

class CategoriesStateTest : public CatalogFixture {
 protected:
  CategoriesNotifier& list() { return *scope.read(categoriesNotifierProvider); }
  CategoryFormNotifier& form() { return *scope.read(categoryFormNotifierProvider); }
  // Points into the notifier's current state and is null in every state but the loaded one, which
  // lets it double as a wait condition. Call it again after each change instead of keeping the
  // pointer, since a new state replaces what it points at.
  const CategoriesLoaded* loaded() { return std::get_if<CategoriesLoaded>(&list().state()); }

  // Sets the answer for the list calls that follow. It stays in place until it is set again, so
  // the last load of the test below is answered without a new reply.
  void replyCategories(const QList<category::CategoryItem>& items) {
    category::ListCategoriesResponse answer;
    for (const auto& item : items) *answer.add_categories() = item;
    server.reply(kCategoryPath + "ListCategories", answer);
  }
};

TEST_F(CategoriesStateTest, LoadSelectAndRefreshKeepTheChosenParent) {
  // No load has been asked for yet, so the notifier is in its starting state, which has no list;
  // the select must leave that state as it is.
  list().select("c1");
  EXPECT_TRUE(std::holds_alternative<CategoriesLoading>(list().state())) << "nothing to choose from while loading";
  replyCategories({categoryItem("c1", "Bebidas"), categoryItem("c2", "Jugos", "c1")});
  list().load();
  ASSERT_TRUE(waitUntil([&] { return loaded(); }));
  // The flat list keeps both rows, while the roots hold only Bebidas, because c2 hangs under c1.
  EXPECT_EQ(loaded()->categories.size(), 2);
  EXPECT_EQ(namesOf(loaded()->roots), QStringList{"Bebidas"});

  list().select("c1");
  EXPECT_EQ(loaded()->selectedId, "c1");
  replyCategories({categoryItem("c1", "Bebidas"), categoryItem("c2", "Jugos", "c1"), categoryItem("c3", "Aguas", "c1")});
  list().refresh();
  // The condition uses loaded() without a null check, so it relies on refresh keeping the loaded
  // state while its call is under way. The third row is what tells the new list from the one
  // already shown.
  ASSERT_TRUE(waitUntil([&] { return loaded()->categories.size() == 3; }));
  EXPECT_EQ(loaded()->selectedId, "c1");
  list().select("c1");
  EXPECT_FALSE(loaded()->selectedId) << "choosing the chosen one again clears it";

  // The toggle above left nothing chosen, so c2 is chosen first to give the load a choice to drop.
  list().select("c2");
  list().load();
  ASSERT_TRUE(waitUntil([&] { return loaded(); }));
  EXPECT_FALSE(loaded()->selectedId) << "a load starts without a choice";
}

TEST_F(CategoriesStateTest, AnOlderAnswerNeverReplacesANewerOne) {
  int calls = 0;
  // Returning without write or finish leaves the first call open on the server, and each later
  // call is answered at once with "new".
  server.handle(kCategoryPath + "ListCategories", [&calls](const std::shared_ptr<ServerCall>& call) {
    if (++calls == 1) return;  // held: answered by the test below, after the second
    category::ListCategoriesResponse answer;
    *answer.add_categories() = categoryItem("new", "Nueva");
    call->write(answer);
    call->finish();
  });
  QStringList shown;  // the first id of every list published
  // Records every publication and not just the final state, so an old list that showed up briefly
  // and was then replaced would still be caught. Loading states have no list and add nothing.
  QObject::connect(&list(), &NotifierBase::changed, &list(), [&] {
    if (const auto* l = loaded()) shown << l->categories.value(0).id;
  });
  list().load();
  // The refresh must not start before the server holds the first call: the handler tells the calls
  // apart by arrival, so load has to be number 1 and refresh number 2.
  ASSERT_TRUE(waitUntil([&] { return server.openCalls().size() == 1; }));
  list().refresh();
  ASSERT_TRUE(waitUntil([&] { return loaded(); }));
  category::ListCategoriesResponse old;
  *old.add_categories() = categoryItem("old", "Vieja");
  server.openCalls().at(0)->write(old);
  server.openCalls().at(0)->finish();
  // A later call on the same connection: once it is back, so is the old answer.
  ASSERT_FALSE(failureOf(scope.read(categoryRepositoryProvider)->listCategories()));
  // Lets queued work run, so a late publication would reach shown before the comparison. The extra
  // list call went straight to the repository, so it adds nothing to shown itself.
  flushEvents();
  EXPECT_EQ(shown, QStringList{"new"});
}

TEST_F(CategoriesStateTest, FailuresBecomeTheirMessages) {
  // An unreachable server is shown as a fixed text, whereas the ALREADY_EXISTS below reaches the
  // form with the server's own words.
  server.fail(kCategoryPath + "ListCategories", grpc::UNAVAILABLE, "");
  list().load();
  ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<CategoriesFailure>(list().state()); }));
  EXPECT_EQ(std::get<CategoriesFailure>(list().state()).message, "No se pudo conectar con el servidor.");

  server.fail(kCategoryPath + "CreateCategory", grpc::ALREADY_EXISTS, "Slug repetido");
  // Without an id, save goes to CreateCategory; with one, as further down, it goes to
  // UpdateCategory.
  form().save(std::nullopt, {.name = "Bebidas", .slug = "bebidas"});
  // Checked before any event runs, so save must set the loading state itself and not wait for the
  // call to start.
  EXPECT_EQ(form().state().kind, CatalogFormState::Kind::loading);
  ASSERT_TRUE(waitUntil([&] { return form().state().kind == CatalogFormState::Kind::failure; }));
  EXPECT_EQ(form().state().message, "Slug repetido");
  form().reset();
  EXPECT_EQ(form().state(), CatalogFormState{});

  category::CategoryResponse saved;
  *saved.mutable_category() = categoryItem("c9", "Bebidas");
  server.reply(kCategoryPath + "UpdateCategory", saved);
  form().save(QString("c9"), {.name = "Bebidas", .slug = "bebidas", .active = false});
  ASSERT_TRUE(waitUntil([&] { return form().state().kind == CatalogFormState::Kind::success; }));
  // Reads the request the server received and not its reply, because the point is that the cleared
  // active flag was sent.
  EXPECT_FALSE(server.callsTo(kCategoryPath + "UpdateCategory").at(0).request<category::UpdateCategoryRequest>().active());

  server.reply(kCategoryPath + "DeleteCategory", category::DeleteCategoryResponse());
  form().remove("c9");
  // A removal ends in its own kind, so the success left by the save above cannot satisfy this
  // wait.
  ASSERT_TRUE(waitUntil([&] { return form().state().kind == CatalogFormState::Kind::deleted; }));
}

}  // namespace
}  // namespace morvia::test
