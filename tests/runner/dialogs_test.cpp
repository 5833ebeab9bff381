/*
 * Drives the runner's file pickers, PDF saving and printing through the Qt dialogs they open, and
 * checks what each call gives back. A dialog test starts a call that returns a future, finds the
 * visible dialog among the application's top-level widgets, answers it with a file and accept or
 * reject, and only then awaits the future, which cannot finish while the dialog is unanswered. Two
 * painting tests need no dialog: they hand a QPrinter that writes PDF straight to paintDocument.
 * Files are written under the fixture's temporary directory and read back from there.
 */
#include "runner/desktop_file_dialogs.h"
#include "runner/desktop_pdf_printing.h"
#include "test_helpers.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>

using namespace morvia;
using namespace morvia::platform;

namespace {

// The dialogs under test are Qt's own widgets (no native dialog on the offscreen
// platform; the attribute keeps it so where a desktop theme is set).
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // directory.
    ASSERT_TRUE(dir.isValid());
  }
  // A failed ASSERT or a skip can leave a dialog open. It is rejected here so that the next test's
  // openDialog does not find it.
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    test::flushEvents();
  }

  // Looks again and again until a visible T turns up, and gives null when the time runs out, so
  // callers assert on the result before using it. The loop has no break: with several visible
  // dialogs of the type, the last one listed wins.
  template <class T>
  T* openDialog() {
    T* found = nullptr;
    test::waitUntil(
        [&] {
          for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) found = d;
          return found != nullptr;
        },
        5000);
    return found;
  }

  // The file is closed when `f` goes out of scope, so its bytes are on disk before the caller uses
  // the path. A failed open marks the test as failed but still returns the path, since ASSERT
  // cannot be used in a function that returns a value.
  QString makeFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }

  // Googletest builds a new fixture for each test, so tests share no files; the directory is
  // removed with its content when the fixture is destroyed, after TearDown.
  QTemporaryDir dir;
};

// Counts page objects by their text in the raw PDF. The 11 characters searched for also begin
// "/Type /Pages", the page tree's node, so 12 characters are compared to leave it out: three pages
// and one tree node give four matches and a count of 3. It works only while these dictionaries are
// stored uncompressed.
int pdfPageCount(const QByteArray& pdf) {
  int count = 0;
  for (qsizetype at = pdf.indexOf("/Type /Page"); at >= 0; at = pdf.indexOf("/Type /Page", at + 1))
    if (pdf.mid(at, 12) != "/Type /Pages") ++count;
  return count;
}

TEST(FileDialogFilters, LabelsAndBothLetterCases) {
  // An extension may come with or without its dot: "pfx" and ".p12" both become "*." patterns,
  // each in lower and upper case.
  const QStringList filters = runner::fileDialogNameFilters(
      {{"Certificados", {"pfx", ".p12"}}, {"", {"xml"}}});
  EXPECT_EQ(filters, QStringList({"Certificados (*.pfx *.PFX *.p12 *.P12)", "xml (*.xml *.XML)"}));
}

TEST_F(DialogTest, ThePickerGivesTheChosenFileWithItsContent) {
  const QString path = makeFile("cert.pfx", QByteArray("\x30\x82\x01\x02", 4));
  runner::DesktopFilePicker picker;
  OpenFileOptions options;
  options.title = "Certificado";
  options.initialDirectory = dir.path();
  options.filters = {{"Certificados", {"pfx", "p12"}}};
  auto future = picker.pickFiles(options, true);
  QFileDialog* dialog = openDialog<QFileDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isModal());
  EXPECT_EQ(dialog->windowTitle(), "Certificado");
  // `multiple` was not set, so one file can be chosen; the selector test sets it and expects
  // ExistingFiles.
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(dialog->nameFilters(), QStringList({"Certificados (*.pfx *.PFX *.p12 *.P12)"}));
  EXPECT_FALSE(future.isFinished()) << "the dialog does not block; the future waits for it";
  dialog->selectFile(path);
  // QFileDialog makes its accept() protected. The call through the base class compiles and, being
  // virtual, still runs QFileDialog's own version.
  static_cast<QDialog*>(dialog)->accept();
  const QList<PickedFile> files = test::await(future);
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(files[0].name, "cert.pfx");
  EXPECT_EQ(files[0].path, QFileInfo(path).absoluteFilePath());
  EXPECT_EQ(files[0].size, 4);
  ASSERT_TRUE(files[0].content.has_value());
  EXPECT_EQ(*files[0].content, QByteArray("\x30\x82\x01\x02", 4));
}

TEST_F(DialogTest, ThePickerWithoutContentAndCancelled) {
  const QString path = makeFile("caf.xml", "<AUTORIZACION/>");
  runner::DesktopFilePicker picker;
  OpenFileOptions options;
  options.initialDirectory = dir.path();
  auto future = picker.pickFiles(options, false);
  QFileDialog* dialog = openDialog<QFileDialog>();
  ASSERT_NE(dialog, nullptr);
  dialog->selectFile(path);
  static_cast<QDialog*>(dialog)->accept();
  const QList<PickedFile> files = test::await(future);
  ASSERT_EQ(files.size(), 1);
  EXPECT_FALSE(files[0].content.has_value());

  // The same picker serves a second call. A cancel is an ordinary result, an empty list, not an
  // exception.
  auto cancelled = picker.pickFiles(options, true);
  dialog = openDialog<QFileDialog>();
  ASSERT_NE(dialog, nullptr);
  dialog->reject();
  EXPECT_TRUE(test::await(cancelled).isEmpty());
}

TEST_F(DialogTest, TheSelectorOpensSeveralFiles) {
  const QString a = makeFile("a.png", "a");
  const QString b = makeFile("b.png", "b");
  runner::DesktopFileSelector selector;
  OpenFileOptions options;
  options.initialDirectory = dir.path();
  options.multiple = true;
  options.filters = {{"Imágenes", {"png"}}};
  auto future = selector.openFiles(options);
  QFileDialog* dialog = openDialog<QFileDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
  // Several files go into Qt's file name field as quoted names separated by spaces. They are bare
  // names, resolved against the dialog's directory, so initialDirectory has to be the folder that
  // holds them.
  dialog->selectFile("\"a.png\" \"b.png\"");
  static_cast<QDialog*>(dialog)->accept();
  QStringList files = test::await(future);
  // The order in which the dialog lists the files is not part of what is checked.
  files.sort();
  EXPECT_EQ(files, QStringList({QFileInfo(a).absoluteFilePath(), QFileInfo(b).absoluteFilePath()}));
}

TEST_F(DialogTest, TheSaveLocationSuggestsTheNameAndAddsTheExtension) {
  runner::DesktopFileSelector selector;
  SaveFileOptions options;
  options.title = "Guardar factura";
  options.suggestedName = "factura_33_100.pdf";
  options.initialDirectory = dir.path();
  options.filters = {{"PDF", {"pdf"}}};
  auto future = selector.saveLocation(options);
  QFileDialog* dialog = openDialog<QFileDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(dialog->windowTitle(), "Guardar factura");
  EXPECT_EQ(dialog->defaultSuffix(), "pdf");
  ASSERT_EQ(dialog->selectedFiles().size(), 1);
  EXPECT_EQ(QFileInfo(dialog->selectedFiles().first()).fileName(), "factura_33_100.pdf");
  // The name has no extension, so the default suffix completes it: "otra" comes back as
  // "otra.pdf".
  dialog->selectFile(dir.filePath("otra"));
  static_cast<QDialog*>(dialog)->accept();
  EXPECT_EQ(test::await(future), dir.filePath("otra.pdf"));
  EXPECT_FALSE(QFile::exists(dir.filePath("otra.pdf"))) << "the selector writes nothing";
}

TEST_F(DialogTest, SavePdfWritesTheBytesOrReportsACancel) {
  runner::DesktopPdfPrinting printing;
  const QByteArray pdf = "%PDF-1.4\n% prueba\n%%EOF\n";
  auto future = printing.savePdf(pdf, "Guardar factura", "factura.pdf");
  QFileDialog* dialog = openDialog<QFileDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Guardar factura");
  EXPECT_EQ(dialog->nameFilters(), QStringList({"PDF (*.pdf *.PDF)"}));
  // savePdf is given no directory, so the absolute path is what puts the file in the temporary
  // folder.
  dialog->selectFile(dir.filePath("factura.pdf"));
  static_cast<QDialog*>(dialog)->accept();
  EXPECT_TRUE(test::await(future));
  QFile written(dir.filePath("factura.pdf"));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), pdf);

  auto cancelled = printing.savePdf(pdf, "Guardar factura", "factura2.pdf");
  dialog = openDialog<QFileDialog>();
  ASSERT_NE(dialog, nullptr);
  dialog->reject();
  EXPECT_FALSE(test::await(cancelled));
}

TEST_F(DialogTest, SavePdfFailsWhenTheFileCannotBeWritten) {
  runner::DesktopPdfPrinting printing;
  auto future = printing.savePdf("%PDF", "Guardar", "x.pdf");
  QFileDialog* dialog = openDialog<QFileDialog>();
  ASSERT_NE(dialog, nullptr);
  // A path inside a folder that is not there: the dialog accepts it, the write fails.
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->selectFile(dir.filePath("no/such/folder/x.pdf"));
  static_cast<QDialog*>(dialog)->accept();
  // A dialog still open after accept() has left the future pending. It must be rejected before the
  // await, and the test then counts as skipped because no write was tried.
  if (dialog->isVisible()) {
    dialog->reject();
    EXPECT_FALSE(test::await(future));
    GTEST_SKIP() << "the dialog refused the path itself";
  }
  ASSERT_TRUE(test::waitUntil([&] { return future.isFinished(); }));
  // waitForFinished() blocks without running the event loop, so it comes after the future is known
  // to be done; here it only rethrows the stored exception.
  EXPECT_THROW(future.waitForFinished(), std::runtime_error);
}

TEST_F(DialogTest, PaintingGivesOnePdfPageForEachPageInPoints) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath("out.pdf"));
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setFullPage(true);
  PrintDocument document;
  document.pageCount = 3;
  QList<int> painted;
  QList<QRect> windows;
  document.paintPage = [&](QPainter& painter, int index) {
    painted << index;
    windows << painter.window();
    // The painter's window is in points, so (72, 72) is one inch from its left and top edges at
    // any printer resolution. The index counts from 0, the printed label from 1.
    painter.drawText(QPointF(72, 72), QStringLiteral("Página %1").arg(index + 1));
  };
  runner::DesktopPdfPrinting::paintDocument(printer, document);
  EXPECT_EQ(painted, QList<int>({0, 1, 2}));
  EXPECT_EQ(windows.first(), QRect(0, 0, 595, 842)) << "A4 in points (595.3 x 841.9)";
  // The printer is still in scope, so the file is complete only if paintDocument has already ended
  // its painting.
  QFile out(dir.filePath("out.pdf"));
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_EQ(pdfPageCount(out.readAll()), 3);
}

TEST_F(DialogTest, PaintingHonoursThePageRangeAndReportsFailures) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath("range.pdf"));
  printer.setPrintRange(QPrinter::PageRange);
  // Printer ranges count from 1 and include both ends, while paintPage gets indexes from 0: pages
  // 2 to 3 of 4 arrive as 1 and 2.
  printer.setFromTo(2, 3);
  PrintDocument document;
  document.pageCount = 4;
  QList<int> painted;
  document.paintPage = [&](QPainter&, int index) { painted << index; };
  runner::DesktopPdfPrinting::paintDocument(printer, document);
  EXPECT_EQ(painted, QList<int>({1, 2}));

  QPrinter failing(QPrinter::HighResolution);
  failing.setOutputFormat(QPrinter::PdfFormat);
  failing.setOutputFileName(dir.filePath("fail.pdf"));
  // An exception thrown while painting a page has to reach paintDocument's caller.
  document.paintPage = [](QPainter&, int) { throw std::runtime_error("sin datos"); };
  EXPECT_THROW(runner::DesktopPdfPrinting::paintDocument(failing, document), std::runtime_error);
}

TEST_F(DialogTest, ThePrintDialogCancelledPrintsNothing) {
  runner::DesktopPdfPrinting printing;
  PrintDocument document;
  int painted = 0;
  document.paintPage = [&](QPainter&, int) { ++painted; };
  auto future = printing.print(document);
  QPrintDialog* dialog = openDialog<QPrintDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isModal());
  // The test sets neither a name nor a page size, so these are the defaults.
  EXPECT_EQ(dialog->printer()->docName(), "Document");
  EXPECT_EQ(dialog->printer()->pageLayout().pageSize().id(), QPageSize::A4);
  dialog->reject();
  EXPECT_FALSE(test::await(future));
  EXPECT_EQ(painted, 0);
}

TEST_F(DialogTest, ThePrintDialogAcceptedPrintsEveryPage) {
  runner::DesktopPdfPrinting printing;
  PrintDocument document;
  document.pageCount = 2;
  int painted = 0;
  document.paintPage = [&](QPainter& painter, int) {
    ++painted;
    painter.drawRect(QRect(50, 50, 100, 100));
  };
  auto future = printing.print(document);
  QPrintDialog* dialog = openDialog<QPrintDialog>();
  ASSERT_NE(dialog, nullptr);
  // Print to a PDF file: the dialog's own "print to file" choice.
  auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
  // These object names belong to the inside of Qt's dialog and may differ between builds, hence
  // the null check and the skip.
  auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
  if (!printers || !fileName) GTEST_SKIP() << "this Qt's print dialog has another layout";
  // Relies on the PDF file choice being the last entry of the printer list.
  printers->setCurrentIndex(printers->count() - 1);
  const QString out = dir.filePath("printed.pdf");
  fileName->setText(out);
  static_cast<QDialog*>(dialog)->accept();
  // The skip leaves the dialog open; TearDown rejects it. Awaiting the future here would wait for
  // an answer that never comes.
  if (dialog->isVisible()) GTEST_SKIP() << "the dialog asked for more";
  EXPECT_TRUE(test::await(future));
  EXPECT_EQ(painted, 2);
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Checked apart from `painted`: the callback running twice does not by itself prove that the
  // file has two pages.
  EXPECT_EQ(pdfPageCount(file.readAll()), 2);
}

}  // namespace
