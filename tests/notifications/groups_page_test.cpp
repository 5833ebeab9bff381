// The groups page and its editor as real widgets, against the gRPC test server.
#include "core/widgets/app_shell/app_shell_page_bar.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/server_text.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/tick_list.h"
#include "core/widgets/search_text_field.h"
#include "features/notifications/presentation/pages/notification_group_form_page.h"
#include "features/notifications/presentation/pages/notification_groups_page.h"
#include "features/settings/presentation/widgets/settings_module_scaffold.h"
#include "notifications_pages_fixture.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace morvia::test {
namespace {

// Opens the groups page on a scripted server, works its cards and its editor dialog as a user
// would, and checks both the widgets and the requests that arrived. The set-up provides an event
// catalogue and three users, one of them inactive, and each test adds the groups before it opens
// the page. The editor is an overlay looked up by name, so its disappearance is the sign that a
// save or a deletion succeeded, and its staying open the sign that it didn't. After a successful
// change the page updates from the answer, while the scripted list still holds the old groups.
class GroupsPageTest : public NotificationsPagesFixture {
 protected:
  void SetUp() override {
    NotificationsPagesFixture::SetUp();
    // The order matters: the banner names the unassigned events in the order of this catalogue.
    replyEvents({{{"folios_low", "Folios por agotarse", "Quedan pocos folios"}},
                 {{"stock_low", "Stock bajo", "Productos bajo el mínimo"}},
                 {{"cert_expiring", "Certificado por vencer", "El certificado vence pronto"}}});
    replyUsers({{"u1", "Zoe", "Cajera", true}, {"u2", "ana", "Dueña", true}, {"u3", "Beto", "Bodega", false}});
    // Comes last, so the replies are in place before anything a signed-in session may request.
    signIn();
  }
  NotificationGroupsPage* openPage(int width = 1280) {
    auto* page = new NotificationGroupsPage(scope, router);
    host(page, width, 800);
    // Ends on a failed load as well as on a list, so each caller checks which view it got.
    EXPECT_TRUE(waitUntil([&] { return page->shown() != NotificationGroupsPage::Shown::loading; }));
    flushEvents();
    return page;
  }
  // Gives null when no editor is open. Pointers to the form taken earlier should not be used after
  // that.
  NotificationGroupFormPage* editor() { return openOverlayOf<NotificationGroupFormPage>("NotificationGroupDialog"); }
  // Finds a box by the property that carries its key or id, since labels may be cut. It gives null
  // when no such box is built, as for a user outside the page of ticks shown or filtered out by
  // the search.
  QCheckBox* boxWith(const QList<QCheckBox*>& boxes, const char* property, const QString& value) {
    for (auto* box : boxes)
      if (box->property(property).toString() == value) return box;
    return nullptr;
  }
};

TEST_F(GroupsPageTest, NoGroupsShowsTheBannerAndSavingOneNarrowsIt) {
  replyGroups({});
  notification::NotificationGroupResponse created;
  *created.mutable_group() = groupMessage("g1", "Finanzas", {"u2"}, {"folios_low", "stock_low"});
  server.reply(kCreateGroup, created);
  auto* page = openPage();
  ASSERT_EQ(page->shown(), NotificationGroupsPage::Shown::list);
  // With no groups, no event has a recipient, so the banner names the whole catalogue.
  EXPECT_EQ(page->bannerText(), QStringLiteral("Folios por agotarse · Stock bajo · Certificado por vencer"));
  ASSERT_NE(page->emptyLabel(), nullptr);
  EXPECT_EQ(page->emptyLabel()->text(),
            QStringLiteral("Todavía no hay grupos. Crea uno para decidir quién recibe cada aviso."));
  EXPECT_TRUE(page->showsPrimaryAction());

  page->openEditor(std::nullopt);
  flushEvents();
  auto* form = editor();
  ASSERT_NE(form, nullptr);
  // Focus starts in the name field, so a user can type without clicking first.
  EXPECT_EQ(form->window()->focusWidget(), form->nameField());
  // A group that doesn't exist yet can't be deleted, so the button isn't built at all and the
  // accessor gives null.
  EXPECT_EQ(form->deleteButton(), nullptr);
  EXPECT_EQ(form->membersSubtitle()->text(), QStringLiteral("Nadie seleccionado."));
  // The spaces around the name are there on purpose: the request below has to carry the trimmed
  // "Finanzas".
  QTest::keyClicks(form->nameField(), QStringLiteral("  Finanzas "));
  // Ticked in the opposite order to the catalogue, so the request shows which of the two orders is
  // sent.
  boxWith(form->eventBoxes(), "eventKey", QStringLiteral("stock_low"))->click();
  boxWith(form->eventBoxes(), "eventKey", QStringLiteral("folios_low"))->click();
  boxWith(form->userBoxes(), "userId", QStringLiteral("u2"))->click();
  EXPECT_EQ(form->membersSubtitle()->text(), QStringLiteral("1 seleccionado."));
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  // Read straight after the click, before the event loop can deliver the answer.
  EXPECT_TRUE(form->isSaving());
  ASSERT_TRUE(waitUntil([&] { return editor() == nullptr; }));
  const auto request = server.callsTo(kCreateGroup).front().request<notification::SaveNotificationGroupRequest>();
  EXPECT_EQ(request.name(), "Finanzas");
  // The empty id is what marks the group as new.
  EXPECT_EQ(request.id(), "");
  // In the order they were ticked.
  ASSERT_EQ(request.events_size(), 2);
  EXPECT_EQ(request.events(0), "stock_low");
  EXPECT_EQ(request.events(1), "folios_low");
  EXPECT_EQ(request.user_ids(0), "u2");
  flushEvents();
  // Two of the three events now have a group, so one is left for the banner.
  EXPECT_EQ(page->bannerText(), QStringLiteral("Certificado por vencer"));
  // The scripted list is still empty, so this card can only come from the answer to the save.
  ASSERT_EQ(page->cards().size(), 1);
  EXPECT_EQ(page->cards()[0]->membersText(), QStringLiteral("1 persona"));
  // The card follows the order of the group the server answered with, not the order of the ticks.
  EXPECT_EQ(page->cards()[0]->eventsText(), QStringLiteral("Folios por agotarse · Stock bajo"));
}

TEST_F(GroupsPageTest, CardsNameTheirMembersAndEventsAndAnUnknownKeyShowsItself) {
  replyGroups({groupMessage("g1", "Caja", {}, {}), groupMessage("g2", "Bodega", {"u3"}, {"stock_low", "retirado"}),
               groupMessage("g3", "Dueños", {"u1", "u2"}, {"folios_low", "cert_expiring"})});
  auto* page = openPage();
  ASSERT_EQ(page->cards().size(), 3);
  // "Bodega" takes stock_low and "Dueños" the other two, so no event is left over and the banner
  // has no text.
  EXPECT_EQ(page->bannerText(), QString());
  const QStringList members{page->cards()[0]->membersText(), page->cards()[1]->membersText(),
                            page->cards()[2]->membersText()};
  EXPECT_EQ(members, (QStringList{"Sin miembros", "1 persona", "2 personas"}));
  EXPECT_EQ(page->cards()[0]->eventsText(), QStringLiteral("Sin avisos asignados"));
  // "retirado" isn't in the catalogue. Showing the key itself keeps the assignment visible where a
  // dropped entry would hide it.
  EXPECT_EQ(page->cards()[1]->eventsText(), QStringLiteral("Stock bajo · retirado"));

  // The inactive user is offered with its note; a blank name is refused.
  page->cards()[1]->setFocus();
  // Return on a focused card opens its editor, so the page can be used without a mouse.
  QTest::keyClick(page->cards()[1], Qt::Key_Return);
  flushEvents();
  auto* form = editor();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->nameField()->text(), QStringLiteral("Bodega"));
  auto* beto = boxWith(form->userBoxes(), "userId", QStringLiteral("u3"));
  ASSERT_NE(beto, nullptr);
  EXPECT_TRUE(beto->isChecked());
  bool noted = false;
  // The note is a label beside the box, so the search goes through the parent row and not through
  // the box.
  for (auto* label : beto->parentWidget()->findChildren<QLabel*>())
    noted = noted || label->text() == QStringLiteral("Bodega · inactivo, no recibe avisos");
  EXPECT_TRUE(noted);
  // Three spaces are not empty but trim to nothing, which has to count as a missing name.
  form->nameField()->setText(QStringLiteral("   "));
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  flushEvents();
  EXPECT_TRUE(form->nameError()->isVisibleTo(form));
  EXPECT_EQ(form->nameError()->text(), QStringLiteral("Campo requerido"));
  EXPECT_FALSE(form->isSaving());
  EXPECT_TRUE(server.callsTo(kUpdateGroup).empty());
  // The message goes with the first letter of a name.
  form->nameField()->setFocus();
  // The field still holds the three spaces, so this letter is what makes the name non-blank.
  QTest::keyClicks(form->nameField(), QStringLiteral("B"));
  EXPECT_FALSE(form->nameError()->isVisibleTo(form)) << "\"Campo requerido\" stays after a letter is typed";
}

TEST_F(GroupsPageTest, AFailedSaveKeepsTheEditorAndSaysWhy) {
  // "gone" is not among the users of the set-up, whereas "u1" is.
  replyGroups({groupMessage("g1", "Caja", {"u1", "gone"}, {"folios_low"})});
  server.fail(kUpdateGroup, grpc::StatusCode::UNAVAILABLE, "connect failed");
  auto* page = openPage();
  page->openEditor(page->cards()[0]->group());
  flushEvents();
  auto* form = editor();
  ASSERT_NE(form, nullptr);
  // The id of a user the server no longer lists stays selected and counts.
  EXPECT_EQ(form->membersSubtitle()->text(), QStringLiteral("2 seleccionados."));
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  // The editor stays open after a failure, so the end of the saving state is what tells that the
  // answer has arrived.
  ASSERT_TRUE(waitUntil([&] { return !form->isSaving(); }));
  ASSERT_NE(editor(), nullptr);
  auto* snack = SnackBar::current(form);
  ASSERT_NE(snack, nullptr);
  // The text is chosen for the status code; the server's own "connect failed" is not shown.
  EXPECT_EQ(snack->text(), QStringLiteral("Sin conexión con el servidor."));
  const auto request = server.callsTo(kUpdateGroup).front().request<notification::SaveNotificationGroupRequest>();
  EXPECT_EQ(request.id(), "g1");
  ASSERT_EQ(request.user_ids_size(), 2);
  // Dropping an id that has no box would remove that member from the group on a save that changed
  // nothing.
  EXPECT_EQ(request.user_ids(1), "gone");
}

TEST_F(GroupsPageTest, DeletingAsksFirstAndRemovesTheCard) {
  replyGroups({groupMessage("g1", "Caja", {}, {}), groupMessage("g2", "Bodega", {}, {})});
  server.reply(kDeleteGroup, notification::DeleteNotificationGroupResponse());
  auto* page = openPage();
  page->openEditor(page->cards()[1]->group());
  flushEvents();
  auto* form = editor();
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->deleteButton(), nullptr);
  EXPECT_EQ(form->deleteButton()->toolTip(), QStringLiteral("Eliminar grupo"));

  // "Cancelar" ends there.
  QTest::mouseClick(form->deleteButton(), Qt::LeftButton);
  flushEvents();
  // The question is an overlay of its own above the editor, so the form pointer stays valid while
  // it is open.
  auto* confirm = openOverlayOf<QWidget>("ConfirmDeleteNotificationGroup");
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->findChild<QLabel*>(QStringLiteral("DialogText"))->text(),
            QStringLiteral("¿Eliminar \"Bodega\"? Sus integrantes dejarán de recibir los avisos de este grupo."));
  for (auto* b : confirm->findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("Cancelar")) QTest::mouseClick(b, Qt::LeftButton);
  flushEvents();
  // This also covers the loop above: cancelling must send nothing, and the editor remains for the
  // second attempt.
  EXPECT_TRUE(server.callsTo(kDeleteGroup).empty());

  QTest::mouseClick(form->deleteButton(), Qt::LeftButton);
  flushEvents();
  confirm = openOverlayOf<QWidget>("ConfirmDeleteNotificationGroup");
  ASSERT_NE(confirm, nullptr);
  QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("ConfirmDelete")), Qt::LeftButton);
  // A confirmed deletion closes the question and the editor together.
  ASSERT_TRUE(waitUntil([&] { return editor() == nullptr; }));
  flushEvents();
  // The scripted list still holds both groups, so the page took the card away itself; a new
  // listing would have brought "Bodega" back.
  ASSERT_EQ(page->cards().size(), 1);
  EXPECT_EQ(page->cards()[0]->group().name, QStringLiteral("Caja"));
}

// However many users the server lists, the editor builds a page of ticks, searched by
// name; a tick is kept by id whatever the search shows, and a name of any length (markup
// and line breaks included) is one plain cut line that sets no width.
TEST_F(GroupsPageTest, ManyUsersAreAPageOfTicksSearchedAndKeptByTheirIds) {
  std::vector<std::tuple<std::string, std::string, std::string, bool>> users;
  // The ids below tie this to the page size. At least 44 per page is needed for "m130" to exist (3
  // × 44 = 132), and at most 433, because from 434 on there is also a "Persona 1300" and the
  // search would match two names.
  const int many = PagedRowList::kPageSize * 3;
  for (int i = 0; i < many; ++i)
    users.emplace_back("m" + std::to_string(i),
                       i == 0 ? "<b>Ana</b>\n" + std::string(50000, 'A') : "Persona " + std::to_string(i), "Cajera", true);
  replyUsers(users);
  replyGroups({});
  notification::NotificationGroupResponse created;
  *created.mutable_group() = groupMessage("g1", "Todos", {"m0", "m130"}, {});
  server.reply(kCreateGroup, created);
  auto* page = openPage(1024);
  page->openEditor(std::nullopt);
  flushEvents();
  auto* form = editor();
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->userList(), nullptr);
  // Makes sure the first page is completely built, so that the number of boxes below is final.
  form->userList()->list()->finishBuilding();
  EXPECT_EQ(form->userBoxes().size(), PagedRowList::kPageSize) << "a page of boxes, not one per user";
  EXPECT_LE(form->minimumSizeHint().width(), NotificationGroupFormPage::kMaxWidth) << "a long name sets no width";
  QLabel* first = nullptr;
  // Looks for the tag as literal characters: finding it shows that the name was not read as
  // markup.
  for (auto* label : form->userList()->findChildren<QLabel*>(QStringLiteral("TickListName")))
    if (label->text().contains(QStringLiteral("<b>Ana"))) first = label;
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(isServerLabel(first));
  EXPECT_EQ(first->textFormat(), Qt::PlainText);
  // The name has a line break after the tag, which would make the row taller than one line if it
  // were kept.
  EXPECT_FALSE(first->text().contains(QLatin1Char('\n')));

  boxWith(form->userBoxes(), "userId", QStringLiteral("m0"))->click();
  // Typed in lower case against "Persona 130", so the search has to ignore case.
  QTest::keyClicks(form->userList()->searchField(), QStringLiteral("persona 130"));
  flushEvents();
  ASSERT_EQ(form->userBoxes().size(), 1);
  form->userBoxes().first()->click();
  // The count covers the chosen ids and not the visible boxes: m0 is filtered out here and still
  // counts.
  EXPECT_EQ(form->membersSubtitle()->text(), QStringLiteral("2 seleccionados."));
  form->userList()->searchField()->clearSearch();
  flushEvents();
  // The filter had taken this box out, so its tick has to be restored from the kept ids.
  EXPECT_TRUE(boxWith(form->userBoxes(), "userId", QStringLiteral("m0"))->isChecked()) << "kept while out of sight";
  QTest::keyClicks(form->nameField(), QStringLiteral("Todos"));
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return editor() == nullptr; }));
  const auto request = server.callsTo(kCreateGroup).front().request<notification::SaveNotificationGroupRequest>();
  ASSERT_EQ(request.user_ids_size(), 2);
  // The ids go out in the order they were ticked, as the events do.
  EXPECT_EQ(request.user_ids(0), "m0");
  EXPECT_EQ(request.user_ids(1), "m130");
}

TEST_F(GroupsPageTest, AFailedLoadShowsTheErrorViewAndRetries) {
  server.fail(kListGroups, grpc::StatusCode::UNAVAILABLE, "caído");
  auto* page = openPage();
  ASSERT_EQ(page->shown(), NotificationGroupsPage::Shown::failed);
  // Without a loaded list there is nothing to add a group to, so the main action is hidden until
  // the retry succeeds.
  EXPECT_FALSE(page->showsPrimaryAction());
  ASSERT_NE(page->errorView(), nullptr);
  // Only the fixed first line is compared; what follows the line break may vary with the failure.
  EXPECT_TRUE(page->errorView()->messageLabel()->text().startsWith(QStringLiteral("No se pudieron cargar los grupos.\n")));
  EXPECT_EQ(page->scaffold()->pageBar()->titleLabel()->text(), QStringLiteral("Notificaciones"));
  // Has to replace the failure before the retry button sends the call again.
  replyGroups({});
  QTest::mouseClick(page->errorView()->retryButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return page->shown() == NotificationGroupsPage::Shown::list; }));
  EXPECT_TRUE(page->showsPrimaryAction());
}

}  // namespace
}  // namespace morvia::test
