// The upload dialogs, the folio section, the certificate card, the settings and
// certification pages and the factura preview, as real widgets under the offscreen
// platform, with screenshots of each in both themes and two window sizes.
#include "core/permissions/route_permissions.h"
#include "core/router/app_router.h"
#include "core/widgets/app_shell/app_shell_page_bar.h"
#include "core/theme/app_theme.h"
#include "core/widgets/pill_segmented_control.h"
#include "core/widgets/snack_bar.h"
#include "core/security/signing_material.h"
#include "dte_pages_fixture.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/dte/domain/dte_services.h"
#include "features/dte/presentation/pages/config_sii_page.h"
#include "features/dte/presentation/pages/sii_certification_page.h"
#include "features/dte/presentation/providers/sii_cert_notifier.h"
#include "features/dte/presentation/providers/sii_folio_notifier.h"
#include "features/dte/presentation/widgets/factura_preview_modal.h"
#include "features/dte/presentation/widgets/factura_print_providers.h"
#include "features/dte/presentation/widgets/folio_free_badge.h"
#include "features/dte/presentation/widgets/sii_folios_section.h"
#include "features/dte/presentation/widgets/sii_widgets_support.h"
#include "platform/future.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace morvia::test {
namespace {

// A folio range with both ends included, so the free count is end - start + 1 - leased: (1, 100,
// 95) leaves 5. The date is fixed because the section prints it as 03-02-2026, and a changed date
// breaks those expected texts.
SiiFolioEntity pageRange(qint64 code, qint64 start, qint64 end, qint64 leased) {
  SiiFolioEntity f;
  f.dteCode = code;
  f.startNum = start;
  f.endNum = end;
  f.leasedCount = leased;
  f.authDate = QDate(2026, 2, 3);
  return f;
}

// An active certificate with holderName and validUntil left unset, so the card has to show its
// dash for missing values. The screenshots fill both in on their own copy. The orgId equals the
// organisation of the session stored in SetUp.
SiiCertEntity activeCert() {
  SiiCertEntity c;
  c.id = QStringLiteral("c1");
  c.orgId = QStringLiteral("org-1");
  c.holderRut = QStringLiteral("11.111.111-1");
  c.validFrom = QDate(2026, 1, 7);
  c.active = true;
  return c;
}

// A router standing on the developer tools, signed in on an enrolled terminal.
std::unique_ptr<AppRouter> devToolsRouter() {
  // The lambda supplies the redirect state, so a signed-in, enrolled and unlocked state is what
  // lets the router stand on /dev. These flags concern routing only; the certification page takes
  // enrolment from the stored device record.
  return std::make_unique<AppRouter>(
      [] {
        RedirectInputs in;
        in.signedIn = true;
        in.enrolled = true;
        in.devToolsUnlocked = true;
        return in;
      },
      appRoutes(), QStringLiteral("/dev"));
}

// Collects the texts in the order of the widget tree, which the ordered list comparisons in the
// tests depend on. isVisibleTo asks whether a label would show if root were shown, so labels
// hidden explicitly are left out while root itself need not be on screen.
QStringList labelTexts(QWidget* root, const QString& objectName) {
  QStringList out;
  for (QLabel* l : root->findChildren<QLabel*>(objectName))
    if (l->isVisibleTo(root)) out << l->text();
  return out;
}

// Emission whose answer the test gives.
struct PendingEmission final : FacturaEmissionService {
  // Each emit stays unanswered until a test resolves it, which lets the tests look at the sending
  // state. The recorded arguments are the razonSocial followed by "now" or "later", so args.last()
  // tells whether immediate reporting was asked for.
  PendingCalls<FacturaEmissionResult> calls;
  Future<FacturaEmissionResult> emit(const FacturaEmissionInput& input, const std::optional<QString>&,
                                      bool reportNow) override {
    return calls.add({input.razonSocial, reportNow ? QStringLiteral("now") : QStringLiteral("later")});
  }
};

// Folios are reported as available at once, so the folio check does not hold up an emission.
// Recharges are only written down by document code, which makes the list both a count and a record
// of which type asked.
struct CountingFolios final : FolioOrchestrator {
  QList<int> recharged;
  Future<FolioCheck> ensureFoliosFor(int) override { return readyFuture(FolioCheck{.ok = true}); }
  Future<void> maybeRecharge(int code) override {
    recharged << code;
    return readyFuture();
  }
};

// The print and save dialogs, recorded.
struct RecordingPdfOutput final : PdfDocumentOutput {
  // printed keeps the bytes of each print in order, and suggested the last file name offered.
  // savePath is the answer to the save dialog and starts empty, meaning that no path was chosen.
  QList<QByteArray> printed;
  std::optional<QString> savePath;
  QString suggested;
  Future<void> print(const QByteArray& pdf, const QString&) override {
    printed << pdf;
    return readyFuture();
  }
  Future<std::optional<QString>> chooseSavePath(const QString&, const QString& name, const QString&) override {
    suggested = name;
    return readyFuture(savePath);
  }
};

// Three lines that reach different branches of the totals: a discounted one, an exempt one and one
// with a fractional quantity. Rounded to whole pesos they give 899 and 4495 taxed and 2500 exempt.
// Changing a price, quantity or discount changes the total expected in the preview test.
FacturaDraft sampleDraft(int tipo = 33) {
  FacturaDraft d;
  d.tipoDte = tipo;
  d.rut = QStringLiteral("76.543.210-3");
  d.razonSocial = QStringLiteral("Ferretería Los Aromos SpA");
  d.giro = QStringLiteral("Venta de artículos de ferretería");
  d.direccion = QStringLiteral("Av. Grecia 1450");
  d.comuna = QStringLiteral("Ñuñoa");
  d.ciudad = QStringLiteral("Santiago");
  FacturaDetalle a;
  a.nombre = QStringLiteral("Martillo carpintero 16 oz");
  a.cantidad = 3;
  a.precio = 333;
  a.descuentoPct = DteNumber(10);
  FacturaDetalle b;
  b.nombre = QStringLiteral("Instalación");
  b.cantidad = 2;
  b.precio = 1250;
  b.exento = true;
  FacturaDetalle c;
  c.nombre = QStringLiteral("Clavos");
  c.cantidad = DteNumber(0.5);
  c.precio = 8990;
  c.unidadMedida = QStringLiteral("kg");
  d.detalle = {a, b, c};
  return d;
}

// Shared setup for the page tests: the real widgets run against fakes placed in the provider
// scope, and the tests keep handles to the same fakes in order to answer calls and read what was
// recorded.
class SiiPagesTest : public DtePagesFixture {
 protected:
  void SetUp() override {
    // The base fixture is set up first, then the fakes are put in place before a test body builds
    // any widget, so a widget reading these providers finds the fake and not the real service.
    DtePagesFixture::SetUp();
    scope.overrideValue<FacturaEmissionService>(facturaEmissionServiceProvider, emission);
    scope.overrideValue<FolioOrchestrator>(folioOrchestratorProvider, folios);
    scope.overrideValue<PdfDocumentOutput>(pdfDocumentOutputProvider, pdfOutput);
    storeSession(QStringLiteral("org-1"));
  }

  // Waits for an overlay to open, then searches the topmost one. The result is null on a timeout
  // or when that overlay holds no such form, so callers assert it before use. An earlier overlay
  // that is still open would satisfy the wait at once, which is why tests flush events between two
  // dialogs.
  template <class Form>
  Form* openForm() {
    return waitUntil([] { return !ModalOverlay::openOverlays().isEmpty(); })
               ? ModalOverlay::openOverlays().last()->findChild<Form*>()
               : nullptr;
  }

  // Created with the fixture object, before SetUp runs, so the pointers are already valid when
  // they are handed to the scope.
  std::shared_ptr<PendingEmission> emission = std::make_shared<PendingEmission>();
  std::shared_ptr<CountingFolios> folios = std::make_shared<CountingFolios>();
  std::shared_ptr<RecordingPdfOutput> pdfOutput = std::make_shared<RecordingPdfOutput>();
};

// Walks one dialog through an unreadable file, a good file, a picker error, a cancelled pick and
// an empty password before it submits. The steps build on each other: the file accepted midway is
// the one returned at the end.
TEST_F(SiiPagesTest, CertificateDialogNeedsFileAndPassword) {
  QWidget* window = host(new QWidget);
  auto result = UploadCertificateDialog::show(window, picker.picker());
  auto* form = openForm<SiiUploadForm>();
  ASSERT_TRUE(form);
  // Two spaces are typed while no file is held, so the disabled button here is due to the missing
  // file and not to the password.
  QTest::keyClicks(form->textField(), QStringLiteral("  "));
  EXPECT_FALSE(form->loadButton()->isEnabled());
  EXPECT_EQ(form->fileNameLabel()->text(), QStringLiteral("Buscar archivo…"));
  EXPECT_EQ(form->textField()->echoMode(), QLineEdit::Password);

  // A name without bytes stands for a file that was chosen but could not be read. It must produce
  // an error and must not count as a held file.
  picker.next = PickedSiiFile{QStringLiteral("firma.pfx"), std::nullopt};
  form->fileButton()->click();
  // Picking is asynchronous, so the labels and the button are read only after the form has left
  // its picking state.
  ASSERT_TRUE(waitUntil([&] { return !form->isPicking(); }));
  EXPECT_EQ(form->errorLabel()->text(), QStringLiteral("No se pudo leer el archivo seleccionado."));
  EXPECT_FALSE(form->loadButton()->isEnabled());

  // A successful pick must also clear the error left by the unreadable file.
  picker.next = PickedSiiFile{QStringLiteral("firma.pfx"), QByteArray("PFX")};
  form->fileButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !form->isPicking(); }));
  EXPECT_TRUE(form->errorLabel()->isHidden());
  EXPECT_TRUE(form->loadButton()->isEnabled());  // a password of spaces counts

  picker.next = std::nullopt;  // cancelled: the file stays
  // The picker is made to fail first, and its message is appended to the form's own text. Once the
  // error is reset, the same empty answer means a cancelled pick.
  picker.error = QStringLiteral("boom");
  form->fileButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !form->isPicking(); }));
  EXPECT_EQ(form->errorLabel()->text(), QStringLiteral("Error al abrir el selector de archivos: boom"));
  picker.error.reset();
  // Cancelling removes the old error but keeps the file from the earlier pick. If it dropped the
  // file, the submission further down could not return firma.pfx.
  form->fileButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !form->isPicking(); }));
  EXPECT_TRUE(form->errorLabel()->isHidden());
  EXPECT_EQ(form->heldFileName(), QStringLiteral("firma.pfx"));

  form->textField()->clear();
  EXPECT_FALSE(form->loadButton()->isEnabled());
  // Return has to obey the same condition as the button: with an empty password the dialog stays
  // open and its future unfinished.
  QTest::keyClick(form->textField(), Qt::Key_Return);
  EXPECT_FALSE(result.isFinished());
  form->revealButton()->click();
  EXPECT_EQ(form->textField()->echoMode(), QLineEdit::Normal);
  // The password must come back with both outer spaces, since they can be part of the real
  // password. A trim anywhere on the way would break the last expectation.
  QTest::keyClicks(form->textField(), QStringLiteral(" clave "));
  QTest::keyClick(form->textField(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return result.isFinished(); }));
  const auto input = result.result();
  ASSERT_TRUE(input);
  EXPECT_EQ(input->fileName, QStringLiteral("firma.pfx"));
  EXPECT_EQ(input->bytes, QByteArray("PFX"));
  EXPECT_EQ(input->password, QStringLiteral(" clave "));
}

// The folio field is optional and falls back to 0. Leading zeros vanish in the conversion, so
// "00150" gives 150, and twenty nines exceed the qint64 maximum of 9223372036854775807, which
// gives 0 and not a wrapped number.
TEST_F(SiiPagesTest, CafDialogNextFolio) {
  QWidget* window = host(new QWidget);
  const struct {
    const char* typed;
    qint64 folio;
  } cases[] = {{"", 0}, {"00150", 150}, {"99999999999999999999", 0}};
  for (const auto& c : cases) {
    auto result = UploadCafDialog::show(window, picker.picker());
    auto* form = openForm<SiiUploadForm>();
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->loadButton()->isEnabled());
    picker.next = PickedSiiFile{QStringLiteral("caf.xml"), QByteArray("<CAF/>")};
    form->pickFile();
    ASSERT_TRUE(waitUntil([&] { return form->loadButton()->isEnabled(); }));
    // The prefix "a-" is typed as real key presses, so the field has to drop both characters as
    // they arrive. For the first case this leaves the field empty.
    QTest::keyClicks(form->textField(), QStringLiteral("a-") + QString::fromLatin1(c.typed));
    EXPECT_EQ(form->textField()->text(), QString::fromLatin1(c.typed));  // digits only
    form->loadButton()->click();
    ASSERT_TRUE(waitUntil([&] { return result.isFinished(); }));
    ASSERT_TRUE(result.result());
    EXPECT_EQ(result.result()->initialFolio, c.folio);
    // Lets the finished dialog go away before the next round, so that openForm finds the new
    // overlay and not the old one.
    flushEvents();
  }
}

TEST_F(SiiPagesTest, FilesFarTooLargeAreRefusedByTheirSize) {
  QWidget* window = host(new QWidget);
  // Runs one refused pick and checks its message. The lambda must return void because ASSERT_TRUE
  // leaves by a plain return, and a failed assertion ends only this call, not the whole test.
  const auto refuses = [&](SiiUploadForm* form, const PickedSiiFile& file, const char* error) {
    picker.next = file;
    form->pickFile();
    ASSERT_TRUE(waitUntil([&] { return !form->isPicking(); }));
    EXPECT_EQ(form->errorLabel()->text(), QString::fromUtf8(error)) << file.name.toStdString();
    EXPECT_FALSE(form->loadButton()->isEnabled());
  };
  const char* cafTooLarge = "El archivo es demasiado grande para ser un CAF (máximo 64 KB).";
  auto caf = UploadCafDialog::show(window, picker.picker());
  auto* cafForm = openForm<SiiUploadForm>();
  ASSERT_TRUE(cafForm);
  // Known too large on disk: refused before a byte is read; or found so once read.
  refuses(cafForm, {"caf.xml", std::nullopt, 70 * 1024 * 1024}, cafTooLarge);
  // 64 * 1024 + 1 is 65537 bytes, one over the limit, and -1 stands for a size not known
  // beforehand. The check therefore has to look at the bytes that were read as well as at the
  // announced size.
  refuses(cafForm, {"caf.xml", QByteArray(64 * 1024 + 1, 'x'), -1}, cafTooLarge);
  // A refusal must not block the form: a small file picked afterwards is accepted. This also
  // closes the CAF dialog, so the certificate dialog is the open overlay when its form is looked
  // up.
  picker.next = PickedSiiFile{QStringLiteral("caf.xml"), QByteArray("<CAF/>"), 6};
  cafForm->pickFile();
  ASSERT_TRUE(waitUntil([&] { return cafForm->loadButton()->isEnabled(); }));
  cafForm->loadButton()->click();
  ASSERT_TRUE(waitUntil([&] { return caf.isFinished(); }));
  flushEvents();

  auto certificate = UploadCertificateDialog::show(window, picker.picker());
  auto* certificateForm = openForm<SiiUploadForm>();
  ASSERT_TRUE(certificateForm);
  // Without bytes, this pick could also be reported as unreadable. The expected text shows that
  // the size is judged first, and that the certificate dialog has its own limit and wording.
  refuses(certificateForm, {"firma.pfx", std::nullopt, 40 * 1024 * 1024},
          "El archivo es demasiado grande para ser un certificado (máximo 256 KB).");
}

// Covers the section from the first listing through an upload to the reload. Listing and upload
// are answered by hand, so the state in between can be checked.
TEST_F(SiiPagesTest, FolioSectionGroupsRangesAndUploads) {
  auto* section = new SiiFoliosSection(scope, QStringLiteral("production"));
  host(section);
  ASSERT_TRUE(waitUntil([&] { return repository->listFoliosCalls.count() == 1; }));
  EXPECT_EQ(repository->listFoliosCalls.last().args, QStringList{QStringLiteral("production")});
  // The ranges arrive out of order, as 61, 39, 33, 39. The section must show the groups by
  // ascending code and, within code 39, the range starting at 1 before the one starting at 101.
  repository->listFoliosCalls.last().resolve(
      {pageRange(61, 1, 100, 95), pageRange(39, 101, 200, 100), pageRange(33, 1, 1000, 0), pageRange(39, 1, 100, 50)});
  ASSERT_TRUE(waitUntil([&] { return !labelTexts(section, QStringLiteral("FolioGroupLabel")).isEmpty(); }));
  flushEvents();
  EXPECT_EQ(labelTexts(section, QStringLiteral("FolioGroupLabel")),
            (QStringList{QStringLiteral("Factura electrónica"), QStringLiteral("Boleta electrónica"),
                         QStringLiteral("Nota de crédito electrónica")}));
  // Numbers use a dot for thousands and dates are written day first, so 1000 becomes 1.000 and 3
  // February 2026 becomes 03-02-2026.
  EXPECT_EQ(labelTexts(section, QStringLiteral("FolioRangeText")),
            (QStringList{QStringLiteral("Folios 1–1.000  ·  Aut. 03-02-2026"),
                         QStringLiteral("Folios 1–100  ·  Aut. 03-02-2026"),
                         QStringLiteral("Folios 101–200  ·  Aut. 03-02-2026"),
                         QStringLiteral("Folios 1–100  ·  Aut. 03-02-2026")}));
  // Four ranges give three badges. Code 39 has 50 free folios in 1–100 and none in 101–200, where
  // all 100 are leased. Code 61 has 100 - 95 = 5 left, few enough for the badge to add the request
  // for a new CAF.
  QStringList badges;
  for (auto* b : section->findChildren<FolioFreeBadge*>()) badges << b->label();
  EXPECT_EQ(badges, (QStringList{QStringLiteral("Quedan 1.000"), QStringLiteral("Quedan 50"),
                                 QStringLiteral("Quedan 5 · pedir CAF")}));

  picker.next = PickedSiiFile{QStringLiteral("caf.xml"), QByteArray("<CAF/>")};
  section->uploadButton()->click();
  auto* form = openForm<SiiUploadForm>();
  ASSERT_TRUE(form);
  form->pickFile();
  ASSERT_TRUE(waitUntil([&] { return form->loadButton()->isEnabled(); }));
  form->loadButton()->click();
  ASSERT_TRUE(waitUntil([&] { return repository->uploadCafCalls.count() == 1; }));
  // The upload is still unanswered here, so the button has to show its busy state and text.
  // Resolving the call first would leave nothing to observe.
  EXPECT_TRUE(section->uploadButton()->isBusy());
  EXPECT_EQ(section->uploadButton()->text().trimmed(), QStringLiteral("Procesando…"));
  repository->uploadCafCalls.last().resolve(pageRange(33, 1001, 2000, 0));
  // A finished upload makes the section list its folios again. The empty answer replaces the four
  // earlier ranges, so the empty text proves that the new listing is shown and not the uploaded
  // range added to the old ones.
  ASSERT_TRUE(waitUntil([&] { return repository->listFoliosCalls.count() == 2; }));
  repository->listFoliosCalls.last().resolve({});
  ASSERT_TRUE(waitUntil([&] { return SnackBar::current(section) != nullptr; }));
  EXPECT_EQ(SnackBar::current(section)->text(), QStringLiteral("CAF cargado correctamente"));
  EXPECT_EQ(labelTexts(section, QStringLiteral("SiiFoliosEmpty")), QStringList{QStringLiteral("No hay folios CAF activos.")});
  EXPECT_FALSE(section->uploadButton()->isBusy());
}

// Takes the card from a failed listing through retry, an active certificate and a cancelled
// confirmation to the deactivated state. The keychain is made unreachable before the page exists,
// so the card meets that condition when it first checks the terminal.
TEST_F(SiiPagesTest, CertificateCardStatesAndDeactivation) {
  keychain->noService();  // a session bus without a Secret Service
  auto* page = new ConfigSiiPage(scope);
  host(page);
  auto* card = page->certificateCard();
  ASSERT_TRUE(waitUntil([&] { return repository->listCertsCalls.count() == 1; }));
  repository->listCertsCalls.last().fail(siiUnavailable());
  ASSERT_TRUE(waitUntil([&] { return !labelTexts(card, QStringLiteral("SiiCertFailure")).isEmpty(); }));
  EXPECT_EQ(labelTexts(card, QStringLiteral("SiiCertFailure")), QStringList{siiUnavailable().message()});
  // Retry must start a second listing; the failed call is not answered again.
  card->findChild<QPushButton*>(QStringLiteral("SiiCertRetry"))->click();
  ASSERT_TRUE(waitUntil([&] { return repository->listCertsCalls.count() == 2; }));
  repository->listCertsCalls.last().resolve({activeCert()});
  // The card offers this button only in some states, so a non-null pointer serves as the sign that
  // the active certificate is now displayed.
  ASSERT_TRUE(waitUntil([&] { return card->deactivateButton() != nullptr; }));
  flushEvents();
  // The two dashes come from the fields activeCert leaves unset, while validFrom is set and
  // appears as 07-01-2026.
  EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("SiiCertValue0"))->text(), QStringLiteral("—"));
  EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("SiiCertValue2"))->text(), QStringLiteral("07-01-2026"));
  EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("SiiCertValue3"))->text(), QStringLiteral("—"));
  // Valid on the server, but not usable here: the card says so, and why.
  ASSERT_TRUE(waitUntil([&] { return card->findChild<QLabel*>(QStringLiteral("SiiCertTerminalProblem")) != nullptr; }));
  EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("SiiCertTerminalProblem"))->text(),
            QStringLiteral("No se puede usar en este terminal. ") + keychainUnreachableMessage());

  // "Cancelar" in the confirmation calls nothing.
  card->deactivateButton()->click();
  ASSERT_TRUE(waitUntil([] { return !ModalOverlay::openOverlays().isEmpty(); }));
  // Takes the first push button in the overlay's child order, so this step depends on the
  // cancelling button being created before the confirming one.
  ModalOverlay::openOverlays().last()->findChildren<QPushButton*>().first()->click();
  flushEvents();
  EXPECT_EQ(repository->deactivateCalls.count(), 0);

  card->deactivateButton()->click();
  ASSERT_TRUE(waitUntil([] { return !ModalOverlay::openOverlays().isEmpty(); }));
  ModalOverlay::openOverlays().last()->findChild<QPushButton*>(QStringLiteral("ConfirmDeactivateYes"))->click();
  ASSERT_TRUE(waitUntil([&] { return repository->deactivateCalls.count() == 1; }));
  // The button is fetched again on each attempt and checked for null, because the card may replace
  // its widgets when its state changes; a pointer kept from before could be stale.
  ASSERT_TRUE(waitUntil([&] { return card->deactivateButton() && card->deactivateButton()->isBusy(); }));
  repository->deactivateCalls.last().resolve(true);
  // The upload button appearing shows that the card has left the active state. The test gives no
  // answer to a further certificate listing, so the change has to follow from the deactivation
  // itself.
  ASSERT_TRUE(waitUntil([&] { return card->uploadButton() != nullptr; }));
  ASSERT_TRUE(waitUntil([&] { return SnackBar::current(card) != nullptr; }));
  EXPECT_EQ(SnackBar::current(card)->text(), QStringLiteral("Certificado desactivado"));
}

TEST_F(SiiPagesTest, CertificationPageSwitchesOnlyAnEnrolledTerminal) {
  auto router = devToolsRouter();
  // The page's route is pushed on top of /dev, which gives the back button somewhere to return to.
  router->push(QStringLiteral("/dev/sii-cert"));
  auto* page = new SiiCertificationPage(scope, *router);
  host(page);
  // The page's bar: its title, and back to the tools it was opened from.
  EXPECT_EQ(page->pageBar()->titleLabel()->text(), QStringLiteral("Certificación SII"));
  ASSERT_NE(page->pageBar()->leadingButton(), nullptr);
  // Going back changes only the router's location. The page is hosted by the test and not by the
  // router, so it stays alive and the remaining checks go on using it.
  QTest::mouseClick(page->pageBar()->leadingButton(), Qt::LeftButton);
  EXPECT_EQ(router->location(), QStringLiteral("/dev"));
  ASSERT_TRUE(waitUntil([&] { return repository->listFoliosCalls.count() == 1; }));
  // The folio section asks for the development ranges while the selector still stands on
  // production: the list is tied to certification and does not follow the selector.
  EXPECT_EQ(repository->listFoliosCalls.last().args, QStringList{QStringLiteral("development")});
  EXPECT_EQ(page->environmentSelector()->selected().toString(), QStringLiteral("production"));
  EXPECT_TRUE(page->certificationNotice()->isHidden());

  // Not enrolled: nothing is stored and the selector goes back.
  page->switchTo(QStringLiteral("development"));
  flushEvents();
  // The router above says enrolled, yet the switch is refused because no device record has been
  // saved. The selector returning to production keeps the display in line with what is stored.
  ASSERT_TRUE(waitUntil([&] { return page->environmentSelector()->selected().toString() == QStringLiteral("production"); }));
  EXPECT_TRUE(page->certificationNotice()->isHidden());

  auto device = scope.read(deviceInfoProvider);
  // A saved record with an id is what makes the terminal enrolled for this page. The save is
  // awaited so that the following switch already finds it.
  DeviceInfoEntity terminal;
  terminal.id = QStringLiteral("d1");
  await(device->save(terminal));
  page->switchTo(QStringLiteral("development"));
  ASSERT_TRUE(waitUntil([&] { return !page->certificationNotice()->isHidden(); }));
  // The choice has to reach the stored device record as well as the selector and the notice.
  EXPECT_EQ(device->record()->environment, QStringLiteral("development"));
  EXPECT_EQ(page->environmentSelector()->selected().toString(), QStringLiteral("development"));
  page->switchTo(QStringLiteral("production"));
  ASSERT_TRUE(waitUntil([&] { return page->certificationNotice()->isHidden(); }));
  EXPECT_EQ(repository->listFoliosCalls.count(), 1);  // the section keeps the certification ranges
}

// Both ways to the tax authority settings share one permission, so the developer route cannot be
// opened with a lesser right than the normal settings page.
TEST(SiiRoutes, CertificationPageNeedsTheTaxAuthorityRight) {
  EXPECT_EQ(permissionForRoute(QStringLiteral("/dev/sii-cert")), QStringLiteral("settings.sii"));
  EXPECT_EQ(permissionForRoute(QStringLiteral("/settings/sii")), QStringLiteral("settings.sii"));
}

// Follows one credit note, code 61, through a failed attempt, a retry and success, and then tries
// the PDF download.
TEST_F(SiiPagesTest, PreviewSendsAndOffersThePdf) {
  QWidget* window = host(new QWidget, 1024, 700);
  // What it answers is not what this test reads.
  (void)showFacturaPreviewModal(window, scope, sampleDraft(61));
  auto* modal = openForm<FacturaPreviewModal>();
  ASSERT_TRUE(modal);
  QStringList totals = labelTexts(modal->totalsBlock(), QStringLiteral("TotalLabel"));
  EXPECT_EQ(totals, (QStringList{QStringLiteral("Neto afecto"), QStringLiteral("Neto exento"),
                                 QStringLiteral("IVA (19%)"), QStringLiteral("Total")}));
  // Worked through: 3 × 333 less 10% is 899 and 0.5 × 8990 is 4495, so the taxed net is 5394. IVA
  // at 19% is 1024.86, rounded to 1025. With 2500 exempt the total is 5394 + 1025 + 2500 = 8919.
  EXPECT_EQ(labelTexts(modal->totalsBlock(), QStringLiteral("TotalValue")).last(), QStringLiteral("$8.919"));

  modal->footerButton(QStringLiteral("Enviar"))->click();
  // Read without waiting, so the click itself must switch to sending. Closing and cancelling are
  // locked from that moment, while the emission is still unanswered.
  EXPECT_EQ(modal->status(), FacturaPreviewModal::Status::sending);
  EXPECT_FALSE(modal->closeIcon()->isEnabled());
  EXPECT_FALSE(modal->footerButton(QStringLiteral("Cancelar"))->isEnabled());
  EXPECT_EQ(emission->calls.last().args.last(), QStringLiteral("now"));
  // A failure with an empty message must still tell the user something, so the modal falls back to
  // its own text.
  emission->calls.last().resolve(FacturaEmissionResult{.success = false, .message = QString()});
  ASSERT_TRUE(waitUntil([&] { return modal->status() == FacturaPreviewModal::Status::error; }));
  EXPECT_EQ(modal->outcomeBox()->text(), QStringLiteral("Error desconocido al firmar."));

  modal->footerButton(QStringLiteral("Reintentar"))->click();
  // Retrying has to call emit again at once, since calls.last() is read directly after the click
  // and must be the second call, not the one already answered.
  emission->calls.last().resolve(
      FacturaEmissionResult{.success = true, .folio = 57, .dteXml = QStringLiteral("<DTE/>")});
  ASSERT_TRUE(waitUntil([&] { return modal->status() == FacturaPreviewModal::Status::success; }));
  // Exactly one entry: the successful emission asks for a recharge of its own document type, and
  // the failed attempt before it asked for none.
  EXPECT_EQ(folios->recharged, QList<int>{61});
  QStringList footer;
  // The caption is read from the "label" property, and the order counts because the whole list is
  // compared.
  for (auto* b : modal->footerButtons()) footer << b->property("label").toString();
  EXPECT_EQ(footer, (QStringList{QStringLiteral("Enviar por correo"), QStringLiteral("Descargar"),
                                 QStringLiteral("Imprimir"), QStringLiteral("Cerrar")}));
  EXPECT_EQ(modal->outcomeBox()->text(), QStringLiteral("✓ Nota de Crédito Electrónica folio 57 emitida y guardada."));
  // The box shows whole, not cut by the scrolling body's edge.
  flushEvents();
  // visibleRegion leaves out whatever the ancestors clip, so it equals the full rectangle only if
  // the body has scrolled far enough. Events are flushed first to let layout and scrolling settle.
  EXPECT_EQ(modal->outcomeBox()->visibleRegion().boundingRect(), modal->outcomeBox()->rect());

  // "<DTE/>" is no signed document: the signer (or its absence) refuses, shown in a snack bar.
  modal->footerButton(QStringLiteral("Descargar"))->click();
  ASSERT_TRUE(waitUntil([&] { return !modal->isDownloading(); }));
  ASSERT_TRUE(waitUntil([&] { return SnackBar::current(modal) != nullptr; }));
  // Only the prefix is compared, because the reason that follows depends on what the signer
  // reports in the environment of the run.
  EXPECT_TRUE(SnackBar::current(modal)->text().startsWith(QStringLiteral("No se pudo generar el PDF: ")));
  EXPECT_EQ(SnackBar::current(modal)->kind(), SnackBarKind::error);
}

// The emission succeeds only after the modal has been dismissed. The late answer must neither
// touch the closed modal nor start a recharge; the test itself does not use the modal pointer
// after the dismissal.
TEST_F(SiiPagesTest, ClosingWhileSendingLeavesNoTrace) {
  QWidget* window = host(new QWidget, 1024, 700);
  auto closed = showFacturaPreviewModal(window, scope, sampleDraft());
  auto* modal = openForm<FacturaPreviewModal>();
  ASSERT_TRUE(modal);
  modal->send();
  // dismiss acts on the overlay directly, so it closes the modal even though its own close icon is
  // disabled while sending.
  ModalOverlay::openOverlays().last()->dismiss();
  ASSERT_TRUE(waitUntil([&] { return closed.isFinished(); }));
  flushEvents();
  emission->calls.last().resolve(FacturaEmissionResult{.success = true, .folio = 3, .dteXml = QStringLiteral("<x/>")});
  flushEvents();
  EXPECT_TRUE(folios->recharged.isEmpty());
}

// Two themes and two sizes make four rounds of seven images, 28 files in all. A round opens its
// dialogs one after another and dismisses each before the next, so every image shows a single
// overlay.
TEST_F(SiiPagesTest, Screenshots) {
  const QString folder = screenshotFolder();
  keychain->noService();  // the certificate card tells why it cannot sign here
  for (const bool dark : {false, true}) {
    applyAppTheme(dark ? AppTheme::dark() : AppTheme::light());
    for (const QSize size : {QSize(1024, 700), QSize(1440, 900)}) {
      // Gives names such as config-sii-1024x700-light.png, so no round overwrites the images of
      // another.
      const QString suffix =
          QStringLiteral("-%1x%2-%3.png").arg(size.width()).arg(size.height()).arg(dark ? "dark" : "light");
      // The fake repository keeps its calls across rounds, so the waits below compare with the
      // counts at the start of the round and not with fixed numbers.
      const int certCalls = repository->listCertsCalls.count();
      const int folioCalls = repository->listFoliosCalls.count();
      auto* settings = new ConfigSiiPage(scope);
      QWidget* window = host(settings, size.width(), size.height());
      ASSERT_TRUE(waitUntil([&] { return repository->listCertsCalls.count() > certCalls; }));
      ASSERT_TRUE(waitUntil([&] { return repository->listFoliosCalls.count() > folioCalls; }));
      SiiCertEntity cert = activeCert();
      cert.holderName = QStringLiteral("María José Rodríguez Pérez");
      cert.validUntil = QDate(2027, 1, 7);
      repository->listCertsCalls.last().resolve({cert});
      // Shows several fill levels at once: code 39 has 5 + 500 free folios, code 33 none and code
      // 61 has 40.
      repository->listFoliosCalls.last().resolve(
          {pageRange(39, 1, 100, 95), pageRange(39, 101, 600, 0), pageRange(33, 1, 100, 100), pageRange(61, 1, 50, 10)});
      ASSERT_TRUE(waitUntil([&] { return settings->findChild<QLabel*>(QStringLiteral("SiiCertTerminalProblem")); }));
      flushEvents();
      flushEvents();
      EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/config-sii") + suffix));
      // What it answers is not what this test reads.
      (void)confirmDeactivateCertificate(window);
      flushEvents();
      EXPECT_TRUE(ModalOverlay::openOverlays().last()->grab().save(folder + QStringLiteral("/deactivate-confirm") + suffix));
      ModalOverlay::openOverlays().last()->dismiss();
      flushEvents();

      auto router = devToolsRouter();
      auto* certification = new SiiCertificationPage(scope, *router);
      QWidget* certWindow = host(certification, size.width(), size.height());
      // The settings page accounts for the first new listing of the round, so only a count above
      // folioCalls + 1 proves that the certification page has asked too. Answering earlier would
      // hit the wrong call.
      ASSERT_TRUE(waitUntil([&] { return repository->listFoliosCalls.count() > folioCalls + 1; }));
      // Failing the listing puts the section's error state into the picture, while the settings
      // image shows filled ranges.
      repository->listFoliosCalls.last().fail(siiUnavailable());
      flushEvents();
      flushEvents();
      EXPECT_TRUE(certWindow->grab().save(folder + QStringLiteral("/sii-cert") + suffix));

      QWidget* dialogHost = host(new QWidget, size.width(), size.height());
      // What it answers is not what this test reads.
      (void)UploadCertificateDialog::show(dialogHost, picker.picker());
      auto* form = openForm<SiiUploadForm>();
      ASSERT_TRUE(form);
      picker.next = PickedSiiFile{QStringLiteral("certificado-digital-empresa-2026.pfx"), QByteArray("x")};
      form->pickFile();
      QTest::keyClicks(form->textField(), QStringLiteral("secreto"));
      flushEvents();
      EXPECT_TRUE(ModalOverlay::openOverlays().last()->grab().save(folder + QStringLiteral("/upload-cert") + suffix));
      ModalOverlay::openOverlays().last()->dismiss();
      flushEvents();
      // What it answers is not what this test reads.
      (void)UploadCafDialog::show(dialogHost, picker.picker());
      ASSERT_TRUE(openForm<SiiUploadForm>());
      flushEvents();
      EXPECT_TRUE(ModalOverlay::openOverlays().last()->grab().save(folder + QStringLiteral("/upload-caf") + suffix));
      ModalOverlay::openOverlays().last()->dismiss();
      flushEvents();

      // What it answers is not what this test reads.
      (void)showFacturaPreviewModal(dialogHost, scope, sampleDraft());
      auto* modal = openForm<FacturaPreviewModal>();
      ASSERT_TRUE(modal);
      flushEvents();
      EXPECT_TRUE(ModalOverlay::openOverlays().last()->grab().save(folder + QStringLiteral("/preview") + suffix));
      modal->send();
      // Answers the newest call, as emissions from earlier rounds remain in the list. The image is
      // taken once the modal reports success, so it shows the sent state and not the sending one.
      emission->calls.last().resolve(FacturaEmissionResult{.success = true, .folio = 1234, .dteXml = QStringLiteral("<x/>")});
      ASSERT_TRUE(waitUntil([&] { return modal->status() == FacturaPreviewModal::Status::success; }));
      flushEvents();
      EXPECT_TRUE(ModalOverlay::openOverlays().last()->grab().save(folder + QStringLiteral("/preview-sent") + suffix));
      ModalOverlay::openOverlays().last()->dismiss();
      flushEvents();
      // Drops this round's windows while the router used by the certification page is still in
      // scope, and before the next round applies another theme or size.
      windows.clear();
      flushEvents();
    }
  }
  // The theme applies to the whole application, so light is restored for tests that run later in
  // the same process.
  applyAppTheme(AppTheme::light());
}

}  // namespace
}  // namespace morvia::test
