/*
 * Switches Qt's own texts, dates and number formats to Chilean Spanish through three additions to
 * the application object: a translator read from Qt's files, a small translator for three words,
 * and an event filter that gives file dialogs another date column. installSpanish sets the locale
 * first and then adds whichever of these is not there yet, knowing them by object name. The
 * application object must exist before the call for anything beyond the locale. All three are
 * children of the application, which deletes them with itself.
 */
#include "core/theme/app_language.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLibraryInfo>
#include <QtCore/QLocale>
#include <QtCore/QAbstractProxyModel>
#include <QtCore/QTranslator>
#include <QtGui/QFileSystemModel>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTreeView>

namespace morvia {

namespace {

// Words of Qt 6's file dialog that Qt's Spanish translations still keep under the
// context Qt 5 used: without them the dialog's type column reads "Folder".
class FileTypeWords : public QTranslator {
 public:
  using QTranslator::QTranslator;
  // No translation file is loaded into this object, so the base class would call it empty although
  // translate() has words to give.
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
    Q_UNUSED(disambiguation);
    Q_UNUSED(n);
    // A null string tells Qt to ask the next translator, so other contexts pass through.
    if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
    if (qstrcmp(source, "Folder") == 0) return QStringLiteral("Carpeta");
    if (qstrcmp(source, "Drive") == 0) return QStringLiteral("Unidad");
    if (qstrcmp(source, "Shortcut") == 0) return QStringLiteral("Acceso directo");
    return {};
  }
};

// The file dialog's "modified" column is written in the system's locale ("16 Dec"):
// every file dialog shown takes a delegate that writes it in the program's.
class SpanishFileDates : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // The view may show a proxy model, whose indexes the file model does not know, so the index is
    // mapped back layer by layer.
    QModelIndex source = index;
    while (auto* proxy = qobject_cast<const QAbstractProxyModel*>(source.model())) source = proxy->mapToSource(source);
    if (auto* files = qobject_cast<const QFileSystemModel*>(source.model()))
      option->text = QLocale().toString(files->lastModified(source), QStringLiteral("dd-MM-yyyy HH:mm"));
  }
};

class FileDialogDates : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show)
      if (auto* dialog = qobject_cast<QFileDialog*>(watched); dialog && !dialog->property("spanishDates").toBool()) {
        // Show arrives again when a dialog is reopened; the mark keeps it from getting a second
        // set of delegates.
        dialog->setProperty("spanishDates", true);
        for (auto* view : dialog->findChildren<QTreeView*>()) {
          view->setItemDelegateForColumn(kModifiedColumn, new SpanishFileDates(view));
          // Room for a whole date and time: the column Qt sizes for its own shorter
          // format cut ours to "17-12-2…6".
          const int room = view->fontMetrics().horizontalAdvance(QStringLiteral("00-00-0000 00:00")) + 32;
          if (view->header()->sectionSize(kModifiedColumn) < room) view->header()->resizeSection(kModifiedColumn, room);
        }
      }
    // The event is only watched: the base class returns false, so the dialog still gets it.
    return QObject::eventFilter(watched, event);
  }

 private:
  // QFileSystemModel has name, size, type and date in that order, counted from 0.
  static constexpr int kModifiedColumn = 3;
};

}  // namespace

bool installSpanish() {
  const QLocale chile(QLocale::Spanish, QLocale::Chile);
  QLocale::setDefault(chile);
  auto* app = QCoreApplication::instance();
  if (!app) return false;
  if (!app->findChild<FileDialogDates*>(QStringLiteral("FileDialogDates"), Qt::FindDirectChildrenOnly)) {
    auto* dates = new FileDialogDates(app);
    dates->setObjectName(QStringLiteral("FileDialogDates"));
    app->installEventFilter(dates);
  }
  // Qt asks the translator installed last first, so these words, installed before Qt's own file,
  // only fill what that file leaves untranslated.
  if (!app->findChild<QTranslator*>(QStringLiteral("FileTypeWords"), Qt::FindDirectChildrenOnly)) {
    auto* words = new FileTypeWords(app);
    words->setObjectName(QStringLiteral("FileTypeWords"));
    QCoreApplication::installTranslator(words);
  }
  if (app->findChild<QTranslator*>(QStringLiteral("QtSpanish"), Qt::FindDirectChildrenOnly)) return true;
  auto* translator = new QTranslator(app);
  translator->setObjectName(QStringLiteral("QtSpanish"));
  if (!translator->load(chile, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // Deleting it also frees the object name, so a later call tries the load again.
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

}  // namespace morvia
