// The walk of what the user types: every page of the route table and every tab it holds,
// found by walking them (not from a list of names), typed into and left by each way out
// the window offers (Escape, the page's ←, the side drawer at 1024x700, the fixed menu at
// 1440x900): each asks "Descartar cambios" before the typing goes, and "Cancelar" keeps
// it. A page that saves as it is typed says so (asksBeforeDiscard = false) and is left
// freely.
#include "audit_shell_test.h"
#include "core/grpc/grpc_providers.h"
#include "core/grpc/server_answers.h"
#include "core/router/router_provider.h"
#include "core/router/view/router_view.h"
#include "core/widgets/app_shell/app_shell_menu.h"
#include "core/widgets/app_shell/module_shell.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/button_keys.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/window_title_bar.h"
#include "feature_list.h"
#include "grpc/grpc_test_server.h"
#include "layout_audit_data.h"
#include "shell_test_support.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <functional>
#include <iostream>

namespace morvia::test {
namespace {

QString fieldName(const QWidget* w) {
  if (!w) return QStringLiteral("nothing");
  QString name = w->objectName();
  if (name.isEmpty()) name = w->accessibleName();
  return QString::fromLatin1(w->metaObject()->className()) + (name.isEmpty() ? QString() : QLatin1Char(' ') + name);
}

class DiscardWalkTest : public AuditShellTest {
 protected:
  void settle() {
    settleCalls();
    flushEvents();
  }

  // The program's window at `location`: the title bar over the router's view, whose
  // module frames show the side menu at 1440 and the drawer's ☰ at 1024.
  QWidget* showPage(const QString& location, int width, int height) {
    closeOverlays();
    QWidget* window = programWindow(location, width, height);
    settle();
    clock->advance(1000);
    settle();
    // A page still reading its record (the product's detail) shows its form a little later.
    for (int turn = 0; turn < 100 && loading(window); ++turn) QTest::qWait(10);
    settle();
    return window;
  }

  static bool loading(QWidget* window) {
    auto* view = window->findChild<RouterView*>();
    if (!view || !view->currentPage()) return false;
    for (BusyIndicator* busy : view->currentPage()->findChildren<BusyIndicator*>())
      if (busy->isVisible()) return true;
    return false;
  }

  static QWidget* currentPage(QWidget* window) {
    auto* view = window->findChild<RouterView*>();
    return view ? view->currentPage() : nullptr;
  }

  // A field the user types a value into, shown now in `area`: not a search, a secret, a
  // lookup or a read-only line.
  static QList<QWidget*> typedFields(QWidget* area) {
    QList<QWidget*> out;
    for (QWidget* w : area->findChildren<QWidget*>()) {
      if (!w->isVisible() || !w->isEnabled() || w->visibleRegion().isEmpty()) continue;
      if (qobject_cast<SearchTextField*>(w) || qobject_cast<SearchTextField*>(w->parentWidget())) continue;
      if (w->property("notAnEdit").toBool() || (w->parentWidget() && w->parentWidget()->property("notAnEdit").toBool()))
        continue;
      if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (edit->echoMode() == QLineEdit::Normal && !edit->isReadOnly() && !qobject_cast<QComboBox*>(w->parentWidget()) &&
            !qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
          out << w;
      } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w); plain && !plain->isReadOnly()) {
        out << w;
      }
    }
    return out;
  }

  static QString textOf(QWidget* field) {
    auto* edit = qobject_cast<QLineEdit*>(field);
    return edit ? edit->text() : qobject_cast<QPlainTextEdit*>(field)->toPlainText();
  }

  // Types into the first field of `area` that takes what is typed; the field, or none.
  static QWidget* typeInto(QWidget* area) {
    for (QWidget* field : typedFields(area)) {
      field->setFocus(Qt::TabFocusReason);
      const QString before = textOf(field);
      QTest::keyClicks(field, QStringLiteral("7"));
      if (textOf(field) == before) QTest::keyClicks(field, QStringLiteral("a"));
      if (textOf(field) != before) return field;
    }
    return nullptr;
  }

  static ModalOverlay* discardQuestion() {
    for (ModalOverlay* o : ModalOverlay::openOverlays())
      if (o->objectName() == QLatin1String("DiscardChangesConfirm")) return o;
    return nullptr;
  }

  // After a way out: true when the question opened (answered "Cancelar" here, which must
  // keep the page and what was typed); false when it did not.
  bool askedAndKept(QPointer<QWidget> field, const QString& typed, const QString& where, QStringList& faults) {
    settle();
    ModalOverlay* question = discardQuestion();
    if (!question) return false;
    for (QAbstractButton* b : question->findChildren<QAbstractButton*>())
      if (b->text() == QLatin1String("Cancelar")) {
        b->click();
        break;
      }
    settle();
    if (!field || textOf(field) != typed) faults << where + QStringLiteral(": \"Cancelar\" did not keep what was typed");
    return true;
  }

  // The pages of the table, their tabs walked too: for each, `leave` is tried on a fresh
  // opening with text typed into the page (its shown tab); a way out the page does not
  // offer returns false and is not read.
  using Way = std::function<bool(QWidget* window, QWidget* field)>;
  void walk(const QString& wayName, int width, int height, const Way& leave, QStringList& faults, int* tried) {
    for (const QString& location : auditPageLocations()) {
      QWidget* window = showPage(location, width, height);
      QWidget* page = currentPage(window);
      if (!page) continue;
      QList<int> tabs{-1};
      if (auto* tabWidget = page->findChild<QTabWidget*>(); tabWidget && tabWidget->isVisible())
        for (int i = 1; i < tabWidget->count(); ++i) tabs << i;
      for (int tab : tabs) {
        if (tab != tabs.first()) window = showPage(location, width, height);
        page = currentPage(window);
        if (!page) break;
        QWidget* area = page;
        QString where = QStringLiteral("%1x%2 %3").arg(width).arg(height).arg(location);
        if (tab >= 0) {
          auto* tabWidget = page->findChild<QTabWidget*>();
          if (!tabWidget || tab >= tabWidget->count()) break;
          tabWidget->setCurrentIndex(tab);
          settle();
          area = tabWidget->currentWidget();
          where += QStringLiteral(" tab \"%1\"").arg(tabWidget->tabText(tab));
        }
        // A page that saves each value as it is typed has nothing to ask about.
        bool savesAsTyped = false;
        for (QWidget* w = area; w; w = w->parentWidget())
          savesAsTyped = savesAsTyped || w->property("asksBeforeDiscard") == QVariant(false);
        if (savesAsTyped) continue;
        const qsizetype overlays = ModalOverlay::openOverlays().size();
        QPointer<QWidget> field = typeInto(area);
        settle();
        // A field that opens a list or a sheet as it is typed is a lookup, not a value.
        if (!field || ModalOverlay::openOverlays().size() > overlays) continue;
        const QString typed = textOf(field);
        const QString at = router->location();
        if (!leave(window, field)) continue;
        ++*tried;
        const bool asked = askedAndKept(field, typed, where, faults);
        // By hand, MORVIA_WALK_LOG lists what was typed where and whether leaving asked.
        if (qEnvironmentVariableIsSet("MORVIA_WALK_LOG"))
          std::cout << where.toStdString() << " " << wayName.toStdString() << " " << fieldName(field).toStdString()
                    << (asked ? " asked" : " did not ask") << "\n";
        if (asked) continue;
        settle();
        if (router->location() != at || !field || !field->isVisible())
          faults << where + QStringLiteral(": %1 drops what was typed into %2 without asking").arg(wayName, fieldName(field));
      }
    }
  }

};

// The way back of a page: its ← (a page bar's, a detail's, a form's own).
QAbstractButton* backButtonOf(QWidget* page) {
  for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
    if (b->isVisible() && b->isEnabled() &&
        (b->objectName().endsWith(QStringLiteral("BackButton")) || b->text().trimmed() == QStringLiteral("←") ||
         b->toolTip() == QStringLiteral("Volver")))
      return b;
  return nullptr;
}

// A row of a side menu that leads elsewhere (not the entry shown now).
ShellMenuItem* otherMenuRow(QWidget* within) {
  for (ShellMenuItem* item : within->findChildren<ShellMenuItem*>())
    if (item->isVisible() && !item->isSelected()) return item;
  return nullptr;
}

TEST_F(DiscardWalkTest, EveryPageAndTabAsksBeforeTypedTextGoesByEveryWayOut) {
  QStringList faults;
  int tried = 0;
  walk(QStringLiteral("Escape"), 1024, 700,
       [](QWidget*, QWidget* field) {
         QTest::keyClick(field, Qt::Key_Escape);
         return true;
       },
       faults, &tried);
  const int byEscape = tried;
  walk(QStringLiteral("←"), 1024, 700,
       [this](QWidget* window, QWidget*) {
         QAbstractButton* back = backButtonOf(currentPage(window));
         if (!back) return false;
         QTest::mouseClick(back, Qt::LeftButton);
         return true;
       },
       faults, &tried);
  // At 1024 the module's menu is a drawer over the window, opened by ☰.
  walk(QStringLiteral("a row of the drawer (☰)"), 1024, 700,
       [this](QWidget* window, QWidget*) {
         QAbstractButton* menu = nullptr;
         for (QAbstractButton* b : window->findChildren<QAbstractButton*>(QStringLiteral("PageBarMenuButton")))
           if (b->isVisible()) menu = b;
         if (!menu) return false;
         QTest::mouseClick(menu, Qt::LeftButton);
         settle();
         ShellMenuItem* row = nullptr;
         for (ModalOverlay* o : ModalOverlay::openOverlays())
           if (!row) row = otherMenuRow(o);
         if (!row) return false;
         QTest::mouseClick(row, Qt::LeftButton);
         return true;
       },
       faults, &tried);
  // At 1440 it stands fixed beside the page.
  walk(QStringLiteral("a row of the side menu"), 1440, 900,
       [this](QWidget* window, QWidget*) {
         auto* menu = window->findChild<AppShellMenu*>();
         ShellMenuItem* row = menu && menu->isVisible() ? otherMenuRow(menu) : nullptr;
         if (!row) return false;
         QTest::mouseClick(row, Qt::LeftButton);
         return true;
       },
       faults, &tried);
  // The walk reached typed fields by every way (a walk that found none proves nothing).
  EXPECT_GT(byEscape, 10);
  EXPECT_GT(tried, byEscape);
  faults.removeDuplicates();
  EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(QLatin1Char('\n')).toStdString();
  std::cout << "discard walk: " << tried << " ways out tried\n";
}

}  // namespace
}  // namespace morvia::test
