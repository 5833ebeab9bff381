// The promotion form as a real widget: validation that scrolls to the first error,
// saving, and recovering from every kind of failed save.
#include "core/session/api_clients.h"
#include "core/widgets/clp_price_field.h"
#include "core/widgets/search_text_field.h"
#include "features/promotions/presentation/pages/promotion_form_page.h"
#include "features/promotions/presentation/providers/promotion_list_notifier.h"
#include "features/promotions/presentation/widgets/promotion_preview_note.h"
#include "core/widgets/elided_text.h"
#include "core/widgets/form_row.h"
#include "core/widgets/modal_overlay.h"
#include "database/app_database.h"
#include "database/daos/services_dao.h"
#include "database/daos/tax_document_daos.h"
#include "database/database_providers.h"
#include "features/promotions/presentation/widgets/searchable_list_sheet.h"
#include "platform/future.h"
#include "platform/ready_future.h"
#include "promotions_pages_fixture.h"

#include <QtCore/QPropertyAnimation>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

namespace morvia::test {
namespace {

// A create that fails outside the promotion family (no server answer can do that).
class BrokenDatasource final : public PromotionGrpcDatasource {
 public:
  using PromotionGrpcDatasource::PromotionGrpcDatasource;
  // The failure travels inside the returned future, as a failed call would, and is not thrown from
  // the call itself. Its type is a plain runtime_error, so a handler that only knows the promotion
  // errors would miss it and leave the form saving.
  Future<PromotionSyncItem> createPromotion(const PromotionEntity&) const override {
    return failedFuture<PromotionSyncItem>(std::make_exception_ptr(std::runtime_error("disk full")));
  }
};

class PromotionFormPageTest : public PromotionsPagesFixture {
 protected:
  // The base fixture goes first because the sign-in and the replies use what it sets up. The
  // replies are in place before any page opens, and a test that needs other answers sets them
  // before calling open().
  void SetUp() override {
    PromotionsPagesFixture::SetUp();
    signIn();
    replyNoCategories();
    replyList({});
  }
  // The form was built from the fixture's scope, so it has to be destroyed before the base class
  // takes that down.
  void TearDown() override {
    form.reset();
    PromotionsPagesFixture::TearDown();
  }
  // Without an item the form creates a promotion, with one it edits it. Calling this again
  // replaces the form: the new one is built before the old one is deleted. The closed flag is not
  // reset here, so a test that waits for a second close has to clear it first.
  void open(std::optional<PromotionSyncItem> item = std::nullopt) {
    form = std::make_unique<PromotionFormPage>(PromotionFormDeps::from(scope), std::move(item));
    QObject::connect(form.get(), &PromotionFormPage::closeRequested, [this] { closed = true; });
    // The size is fixed because the scrolling tests need a form taller than its window.
    form->resize(1024, 700);
    form->show();
    flushEvents();
  }
  // Sends real key presses instead of calling setText, so the field formats and reports the text
  // as it does for a user. The old text is selected and deleted first; an empty text therefore
  // just leaves the field empty.
  static void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
  }
  // Moves away from the top fields, so that a test can see the save bring one of them back into
  // view.
  void scrollToBottom() {
    QScrollBar* bar = form->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
  }

  std::unique_ptr<PromotionFormPage> form;
  bool closed = false;
};

// Both fields fail at once and both show their message, but only the upper one may be scrolled to.
// Saving again with a good name must clear the first error and move the target to the percentage.
TEST_F(PromotionFormPageTest, OnlyTheFirstFailingFieldIsScrolledIntoView) {
  open();
  type(form->nameField()->lineEdit(), "   ");
  type(form->percentField()->lineEdit(), "100,5");
  scrollToBottom();
  QScrollBar* bar = form->scrollArea()->verticalScrollBar();
  ASSERT_GT(bar->value(), 0) << "the form must be taller than the window for this test";
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);

  EXPECT_EQ(form->nameField()->errorText(), "El nombre es obligatorio");
  EXPECT_EQ(form->percentField()->errorText(), "Entre 0 y 100");
  EXPECT_EQ(form->revealedField(), form->nameField());
  QPropertyAnimation* reveal = form->revealAnimation();
  EXPECT_EQ(reveal->duration(), 250);
  EXPECT_EQ(reveal->easingCurve().type(), QEasingCurve::OutCubic);
  // Jumps to the end of the animation instead of waiting the 250 ms, so the bar can be read at its
  // final place.
  reveal->setCurrentTime(reveal->duration());
  const int fieldTop = form->nameField()->mapTo(form->scrollArea()->widget(), QPoint(0, 0)).y();
  // The field should end a fifth of the way down the viewport, and the bar cannot go below 0. With
  // a viewport 600 pixels high, a field at 300 puts the bar at 300 - 120 = 180, and a field at 80
  // leaves it at 0.
  const int expected = std::max(0, fieldTop - static_cast<int>(0.2 * form->scrollArea()->viewport()->height()));
  EXPECT_EQ(bar->value(), expected);
  EXPECT_TRUE(server.callsTo(kCreatePromotion).empty());

  // With a valid name, the percentage is the first error.
  type(form->nameField()->lineEdit(), "Lunes");
  scrollToBottom();
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  EXPECT_EQ(form->revealedField(), form->percentField());
  EXPECT_EQ(form->nameField()->errorText(), "");
}

TEST_F(PromotionFormPageTest, FieldsOfAnotherRewardAreNotValidated) {
  open();
  type(form->nameField()->lineEdit(), "  Monto fijo  ");
  // This text would be refused for a percentage. It stays in its field when the reward changes,
  // and the save has to go through in spite of it.
  type(form->percentField()->lineEdit(), "abc");
  form->chooseReward(PromotionRewardType::fixedAmount);
  type(form->amountField()->lineEdit(), "1500");
  // The field groups the thousands while the keys arrive, so "1500" already reads "1.500" before
  // anything is saved. It is still 1500 pesos, sent as 150000 cents.
  EXPECT_EQ(form->amountField()->lineEdit()->text(), "1.500");
  promotion::PromotionResponse answer;
  *answer.mutable_promotion() = promotionItem("n-1", "Monto fijo");
  server.reply(kCreatePromotion, answer);
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  // The form asks to be closed only after the server has answered, so the request can be read once
  // the flag is set.
  ASSERT_TRUE(waitUntil([&] { return closed; }));
  const auto request = server.callsTo(kCreatePromotion).back().request<promotion::CreatePromotionRequest>();
  EXPECT_EQ(request.name(), "Monto fijo");
  EXPECT_EQ(request.reward().type(), "fixed_amount");
  EXPECT_EQ(request.reward().amount_cents(), 150000);
  EXPECT_EQ(request.targets(0).match_type(), "all");
}

// Lleva is left at its starting value, and a paga of 3 is not below it. The rule compares two
// fields, but the message and the scroll both belong to paga.
TEST_F(PromotionFormPageTest, APagaThatIsNotBelowLlevaIsRefusedUnderPaga) {
  open();
  type(form->nameField()->lineEdit(), "3x3");
  form->chooseReward(PromotionRewardType::freeItems);
  type(form->payField()->lineEdit(), "3");
  scrollToBottom();
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  EXPECT_EQ(form->payField()->errorText(), "Debe ser menor que \"lleva\"");
  EXPECT_EQ(form->revealedField(), form->payField());
}

TEST_F(PromotionFormPageTest, ARefusalKeepsTheInputsAndTheButtonComesBack) {
  open();
  type(form->nameField()->lineEdit(), "Lunes 10%");
  type(form->percentField()->lineEdit(), "10");
  server.fail(kCreatePromotion, grpc::INVALID_ARGUMENT, "Ya existe una promoción con ese nombre");
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  // The saving state is set during the click itself, before any reply arrives. The disabled button
  // is what keeps a second click from sending the promotion twice.
  EXPECT_TRUE(form->isSaving());
  EXPECT_FALSE(form->saveButton()->isEnabled());
  // Waits for the saving to end and not for the close, since a refused save leaves the form open
  // with its inputs. The server's own message goes to the banner unchanged.
  ASSERT_TRUE(waitUntil([&] { return !form->isSaving(); }));
  EXPECT_EQ(form->errorBannerText(), "Ya existe una promoción con ese nombre");
  EXPECT_TRUE(form->saveButton()->isEnabled());
  EXPECT_EQ(form->saveButton()->text(), "Guardar");
  EXPECT_EQ(form->nameField()->text(), "Lunes 10%");
  EXPECT_FALSE(closed);
}

TEST_F(PromotionFormPageTest, AFailureOutsideThePromotionFamilyLeavesTheFormUsable) {
  // The override has to come before open(), which takes the page's dependencies from the scope.
  // Only createPromotion is replaced; the other calls keep the inherited behaviour and use the
  // test server.
  scope.overrideValue<PromotionGrpcDatasource>(promotionGrpcDatasourceProvider,
                                               std::make_shared<BrokenDatasource>(scope.read(apiClientsProvider)));
  server.reply(kListPromotions, promotion::ListPromotionsResponse());
  open();
  type(form->nameField()->lineEdit(), "Lunes 10%");
  type(form->percentField()->lineEdit(), "10");
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !form->isSaving(); }));
  // Only the start of the banner is compared. What matters is that an unexpected error is shown
  // and that the button returns to its normal text and state.
  EXPECT_TRUE(form->errorBannerText().startsWith("Error inesperado")) << form->errorBannerText().toStdString();
  EXPECT_TRUE(form->saveButton()->isEnabled());
  EXPECT_EQ(form->saveButton()->text(), "Guardar");
  EXPECT_FALSE(closed);
}

TEST_F(PromotionFormPageTest, ASwallowedGroupBlocksTheSaveWithItsError) {
  // These categories take the place of the empty answer from SetUp. The parent link from "jugos"
  // to "bebidas" is what lets the form see that the exclusion swallows the inclusion.
  category::ListCategoriesResponse categories;
  auto* drinks = categories.add_categories();
  drinks->set_id("bebidas");
  drinks->set_path("Bebidas");
  auto* juices = categories.add_categories();
  juices->set_id("jugos");
  juices->set_parent_id("bebidas");
  juices->set_path("Bebidas / Jugos");
  server.reply(kListCategories, categories);
  open();
  ASSERT_TRUE(waitUntil([&] { return form->preview()->summaryText().contains("toda la compra"); }));
  type(form->nameField()->lineEdit(), "Jugos");
  type(form->percentField()->lineEdit(), "10");
  form->wholePurchaseSwitch()->click();
  flushEvents();
  // Index 0 adds to the first group, and -1 adds to the exclusions.
  form->addEntry(0, {PromotionMatchType::category, QStringLiteral("jugos")});
  form->addEntry(-1, {PromotionMatchType::category, QStringLiteral("bebidas")});
  // The warning compares the entries against the category tree, so it can only appear once the
  // categories have loaded.
  ASSERT_TRUE(waitUntil([&] { return !form->warningTexts().isEmpty(); }));
  EXPECT_EQ(form->warningTexts(),
            QStringList{"\"Bebidas / Jugos\" está dentro de la excepción \"Bebidas\": no va a recibir el descuento."});
  EXPECT_EQ(form->preview()->summaryText(), "10% de descuento en Bebidas / Jugos, excepto Bebidas");
  // The warning alone does not stop the save. The click does, because the only included category
  // is excluded, and the banner is already set when the click returns.
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  EXPECT_TRUE(form->errorBannerText().startsWith("Todo lo que incluye la promoción está excluido"));
  EXPECT_FALSE(form->isSaving());
  // Lets pending events run before checking the server, so a request that was sent late would
  // still be counted.
  flushEvents();
  EXPECT_TRUE(server.callsTo(kCreatePromotion).empty());
}

TEST_F(PromotionFormPageTest, AnEditShowsItsStateAndSendsANegativePriority) {
  promotion::PromotionItem stored = promotionItem("p-5", "Martes", false);
  // The test never touches this date. It has to come back in the update request, which shows that
  // saving an edit keeps the parts the user did not change.
  stored.set_valid_to("2026-12-31");
  const PromotionSyncItem item = promotionItemToSyncItem(stored);
  promotion::PromotionResponse answer;
  *answer.mutable_promotion() = stored;
  server.reply(kUpdatePromotion, answer);
  open(item);
  EXPECT_FALSE(form->stateSection()->isHidden());
  EXPECT_FALSE(form->activeSwitch()->isChecked());
  // Two clicks have to end at -2, so zero is not a lower limit. The sign must survive in the
  // label, in the preview chip and in the request.
  QTest::mouseClick(form->priorityMinus(), Qt::LeftButton);
  QTest::mouseClick(form->priorityMinus(), Qt::LeftButton);
  EXPECT_EQ(form->priorityValue()->text(), "-2");
  EXPECT_TRUE(form->preview()->chipTexts().contains("Prioridad -2"));
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return closed; }));
  const auto request = server.callsTo(kUpdatePromotion).back().request<promotion::UpdatePromotionRequest>();
  EXPECT_EQ(request.priority(), -2);
  EXPECT_FALSE(request.active());
  EXPECT_EQ(request.valid_to(), "2026-12-31");

  // Replaces the edit form with one for a new promotion. With nothing typed its preview reads the
  // percentage as 0, and a combo as $0, although neither could be saved like that.
  open();
  EXPECT_TRUE(form->stateSection()->isHidden()) << "a new promotion has no state section";
  EXPECT_EQ(form->preview()->summaryText(), "0% de descuento en toda la compra");
  form->chooseReward(PromotionRewardType::bundlePrice);
  EXPECT_EQ(form->preview()->summaryText(), "combo a $0");
}

// The preview follows the amounts as they are typed: a combo's price and the minimum of
// the purchase read in it at once, with no other change after them (it read "combo a $0
// … sobre $0" while the fields said 500 and 1.500).
TEST_F(PromotionFormPageTest, ThePreviewFollowsTheAmountsAsTheyAreTyped) {
  open();
  form->chooseReward(PromotionRewardType::bundlePrice);
  form->minAmountSwitch()->setChecked(true);
  flushEvents();
  type(form->comboField()->lineEdit(), "500");
  EXPECT_TRUE(form->preview()->summaryText().startsWith("combo a $500")) << form->preview()->summaryText().toStdString();
  type(form->minAmountField()->lineEdit(), "1500");
  EXPECT_TRUE(form->preview()->summaryText().contains("sobre $1.500")) << form->preview()->summaryText().toStdString();
  // The price is checked again after typing the minimum, since refreshing one amount must not lose
  // the other.
  EXPECT_TRUE(form->preview()->summaryText().startsWith("combo a $500")) << form->preview()->summaryText().toStdString();
  // After the change of reward, the combo's price is still in its field but has to leave the
  // summary, which now follows the percentage.
  form->chooseReward(PromotionRewardType::percentage);
  type(form->percentField()->lineEdit(), "15");
  EXPECT_TRUE(form->preview()->summaryText().startsWith("15% de descuento")) << form->preview()->summaryText().toStdString();
}

// "Monto a descontar" and the other amounts the promotion depends on: what they refuse
// stays in red with its message and "Guardar" sends nothing (it used to send the
// promotion with no amount).
TEST_F(PromotionFormPageTest, ARefusedAmountStaysInRedAndNothingIsSent) {
  struct Case {
    QString typed;
    QString message;
  };
  const Case cases[] = {
      {QStringLiteral("-1"), QStringLiteral("El monto va sin signo")},
      {QStringLiteral("1e9"), QStringLiteral("Escribe solo dígitos")},
      {QStringLiteral("1,5"), QStringLiteral("Solo pesos enteros, sin decimales")},
      {QStringLiteral("12345678901234567"), QStringLiteral("El monto admite hasta 15 dígitos")},
      {QStringLiteral("12345678901234567890"), QStringLiteral("El monto admite hasta 15 dígitos")},
      {QString(), QStringLiteral("Mayor que 0")},
      {QStringLiteral("0"), QStringLiteral("Mayor que 0")},
  };
  for (const PromotionRewardType reward : {PromotionRewardType::fixedAmount, PromotionRewardType::bundlePrice}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.typed.toStdString());
      // A new form for each case, so that a message or a scroll target left by the previous text
      // cannot satisfy the checks.
      open();
      type(form->nameField()->lineEdit(), "Descuento");
      form->chooseReward(reward);
      ClpPriceField* field = reward == PromotionRewardType::fixedAmount ? form->amountField() : form->comboField();
      // The field has to keep what was typed, sign and letters included: if it dropped them, "-1"
      // would turn into a valid 1. The empty case types nothing and only clears the field.
      type(field->lineEdit(), c.typed);
      QTest::mouseClick(form->saveButton(), Qt::LeftButton);
      flushEvents();
      // The message depends on how the text fails: unreadable texts get the reader's reason, while
      // an empty field and "0" get "Mayor que 0". The digit limit gives one message whether or not
      // the number would fit an integer.
      EXPECT_EQ(field->errorText(), c.message);
      EXPECT_EQ(form->revealedField(), field);
      EXPECT_FALSE(form->isSaving());
      EXPECT_TRUE(server.callsTo(kCreatePromotion).empty());
    }
  }
  // The minimum purchase when its switch is on.
  open();
  // The name and the percentage are valid, so the minimum is the only thing left that can stop the
  // save.
  type(form->nameField()->lineEdit(), "Sobre un monto");
  type(form->percentField()->lineEdit(), "10");
  form->minAmountSwitch()->click();
  flushEvents();
  type(form->minAmountField()->lineEdit(), "-1");
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  flushEvents();
  EXPECT_EQ(form->minAmountField()->errorText(), "El monto va sin signo");
  EXPECT_TRUE(server.callsTo(kCreatePromotion).empty());
}

// An edited promotion whose amount has cents opens with the figure its summary shows
// and, saved untouched, sends the stored cents back; a typed figure goes as typed.
TEST_F(PromotionFormPageTest, AnEditedAmountWithCentsComesBackUntouched) {
  promotion::PromotionItem stored = promotionItem("p-7", "Mil menos");
  stored.mutable_reward()->set_type("fixed_amount");
  stored.mutable_reward()->set_amount_cents(99950);
  const PromotionSyncItem item = promotionItemToSyncItem(stored);
  promotion::PromotionResponse answer;
  *answer.mutable_promotion() = stored;
  // The cast gives both elements the type const char*; a bare nullptr next to a string literal
  // would not let the list deduce one type. Null stands for the pass in which nothing is typed.
  for (const char* typed : {static_cast<const char*>(nullptr), "1000"}) {
    SCOPED_TRACE(typed ? typed : "untouched");
    // The flag is still true after the first pass. Without clearing it, the wait below would end
    // at once and read the request of the earlier save.
    closed = false;
    server.reply(kUpdatePromotion, answer);
    open(item);
    EXPECT_EQ(form->amountField()->lineEdit()->text(), "999");
    EXPECT_TRUE(form->preview()->summaryText().startsWith("$999 de descuento")) << form->preview()->summaryText().toStdString();
    if (typed) type(form->amountField()->lineEdit(), typed);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    const auto request = server.callsTo(kUpdatePromotion).back().request<promotion::UpdatePromotionRequest>();
    // Untouched, the field shows 999 but the stored 99950 cents are sent. Typed as 1000, it
    // becomes 1000 * 100 = 100000.
    EXPECT_EQ(request.reward().amount_cents(), typed ? 100000 : 99950);
  }
}

// The service sheet reads a first page per query from the local database: a catalogue
// of any size costs it kMostServices rows, and a service past them is found by its name.
TEST_F(PromotionFormPageTest, TheServiceSheetReadsAFirstPagePerQuery) {
  auto& database = *scope.read(db::appDatabaseProvider);
  const QDateTime stored(QDate(2026, 1, 1), QTime(8, 0));
  ASSERT_FALSE(failureOf(database.siiEmisorConfigDao().upsert(
      db::SiiEmisorConfigCompanion{.orgId = QStringLiteral("org-1"), .sells = QStringLiteral("both"), .updatedAt = stored})));
  // Fifty more rows than the sheet reads at once, so some services can be reached only by
  // searching. The lists expected below also depend on this number: "Lavado 149" must exist and
  // "Lavado 214" must not, so it has to stay between 150 and 214.
  const int many = PromotionFormPage::kMostServices + 50;
  QList<db::ServicesCompanion> rows;
  // The numbers are padded to three digits so that the order by name is also the numeric order,
  // and so that "149" is found in a single name.
  for (int i = 0; i < many; ++i)
    rows << db::ServicesCompanion{.id = QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0')),
                                  .orgId = QStringLiteral("org-1"),
                                  .name = QStringLiteral("Lavado %1").arg(i, 3, 10, QLatin1Char('0')),
                                  .unitPriceCents = qint64(5000),
                                  .active = true,
                                  .createdAt = stored,
                                  .updatedAt = stored};
  // A name with a line break and 1 << 20 = 1048576 letters after it, to show that a row's text is
  // cut to one short line before it is displayed.
  rows << db::ServicesCompanion{.id = QStringLiteral("long"),
                                .orgId = QStringLiteral("org-1"),
                                .name = QStringLiteral("Planchado\n") + QString(1 << 20, QLatin1Char('W')),
                                .unitPriceCents = qint64(5000),
                                .active = true,
                                .createdAt = stored,
                                .updatedAt = stored};
  ASSERT_FALSE(failureOf(database.servicesDao().upsertAll(rows)));
  open();
  QPushButton* service = nullptr;
  // The button may appear some time after the form opens, so the search is repeated on every poll.
  // It goes by text and visibility, which leaves out hidden buttons with the same text.
  ASSERT_TRUE(waitUntil([&] {
    for (auto* b : form->findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("Servicio") && b->isVisible()) service = b;
    return service != nullptr;
  }));
  QTest::mouseClick(service, Qt::LeftButton);
  SearchableListSheet* sheet = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    // The sheet is looked up among the open overlays and not among the form's children. Its rows
    // come later than the sheet itself, so the wait also asks for a first label.
    for (ModalOverlay* o : ModalOverlay::openOverlays())
      if (auto* s = o->findChild<SearchableListSheet*>()) sheet = s;
    return sheet && !sheet->rowLabels().isEmpty();
  }));
  // The labels and the list widget are counted separately, so neither the data read nor the rows
  // drawn may go over the page size.
  EXPECT_EQ(sheet->rowLabels().size(), PromotionFormPage::kMostServices);
  EXPECT_EQ(sheet->list()->count(), PromotionFormPage::kMostServices);

  // The words of a query are matched one by one: "lavado 14" finds "Lavado 014" and "Lavado 114",
  // where the two words do not stand next to each other as typed.
  const struct {
    const char* query;
    QStringList labels;
  } cases[] = {
      {"149", {"Lavado 149"}},
      {"lavado 14", {"Lavado 014", "Lavado 114", "Lavado 140", "Lavado 141", "Lavado 142", "Lavado 143", "Lavado 144", "Lavado 145", "Lavado 146",
                     "Lavado 147", "Lavado 148", "Lavado 149"}},
      {"zzz", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    sheet->searchField()->clear();
    QTest::keyClicks(sheet->searchField(), QString::fromLatin1(c.query));
    // Each key changes the query, so lists for a partly typed text can show up first. Waiting for
    // the exact labels lets those pass.
    ASSERT_TRUE(waitUntil([&] { return sheet->rowLabels() == c.labels; }))
        << sheet->rowLabels().mid(0, 3).join(", ").toStdString();
  }
  // Relies on "zzz" being the last case, since the message belongs to the query that is still in
  // the field.
  EXPECT_EQ(sheet->message(), "Sin resultados");
  // A name of a megabyte with a line break shows as one capped line.
  sheet->searchField()->clear();
  QTest::keyClicks(sheet->searchField(), QStringLiteral("planchado"));
  ASSERT_TRUE(waitUntil([&] { return sheet->list()->count() == 1 && sheet->rowLabels().size() == 1; }));
  const QString shown = sheet->list()->item(0)->text();
  // The line break has to show as a space, and the length may exceed the limit by one character at
  // most.
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Planchado W")));
  EXPECT_LE(shown.size(), kOneLineMostChars + 1);
  // The row found by the search is the one chosen.
  sheet->searchField()->clear();
  QTest::keyClicks(sheet->searchField(), QStringLiteral("149"));
  ASSERT_TRUE(waitUntil([&] { return sheet->rowLabels() == QStringList{"Lavado 149"}; }));
  // Row 0 counts within the results on show, not within the whole catalogue. This service lies
  // beyond the first page, so its name in the form has to come from the search result.
  sheet->chooseRow(0);
  ASSERT_TRUE(waitUntil([&] { return ModalOverlay::openOverlays().isEmpty(); }));
  flushEvents();
  bool chip = false;
  // Looks through all the labels in the form, as the chosen service may be written together with
  // other text.
  for (auto* label : form->findChildren<QLabel*>()) chip = chip || label->text().contains(QStringLiteral("Lavado 149"));
  EXPECT_TRUE(chip) << "the chosen service is listed in the promotion";
}

// The query is trimmed and matched anywhere in the label without regard to case: "  JUG " finds
// "Bebidas / Jugos". Accents do count, so "lac" misses "Lácteos". An empty query returns every
// item in the order given.
TEST(SearchableListSheetTest, FindsPartsOfLabelsWhateverTheirCaseButNotTheirAccents) {
  const QList<SheetItem> items{{"1", "Bebidas / Jugos"}, {"2", "Lácteos"}, {"3", "Panadería"}};
  auto labels = [&](const char* query) {
    QStringList out;
    for (const auto& item : SearchableListSheet::filter(items, QString::fromUtf8(query))) out << item.label;
    return out;
  };
  EXPECT_EQ(labels("  JUG "), QStringList{"Bebidas / Jugos"});
  EXPECT_EQ(labels("lác"), QStringList{"Lácteos"});
  EXPECT_EQ(labels("lac"), QStringList());
  EXPECT_EQ(labels(""), (QStringList{"Bebidas / Jugos", "Lácteos", "Panadería"}));

  SearchableListSheet sheet(QStringLiteral("Elegir categoría"), QStringLiteral("Vacía"), items);
  // The sheet is not shown here; the keys go straight to its search field. The items are already
  // in memory, so the message can be checked without waiting.
  QTest::keyClicks(sheet.searchField(), "zz");
  EXPECT_EQ(sheet.message(), "Sin resultados");
  SearchableListSheet empty(QStringLiteral("Elegir categoría"),
                            QStringLiteral("Esta organización todavía no tiene categorías."), {});
  // With no items there is nothing to search and the sheet makes no search field, so a caller has
  // to check for null before using it.
  EXPECT_EQ(empty.searchField(), nullptr);
}

}  // namespace
}  // namespace morvia::test
