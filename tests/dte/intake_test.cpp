// What arrives from the server is checked before it is kept: the CAF of a lease and the
// signing material. A file that could never sign is refused once, with its reason,
// instead of burning one folio per attempt at the signer.
#include "dte_fixture.h"

#include "features/dte/data/services/folio_orchestrator_impl.h"
#include "features/dte/data/signer/signing_material_check.h"
#include "features/dte/domain/caf_check.h"
#include "proto/sii.pb.h"
#include "taxsign_material.h"

namespace morvia::test {
namespace {

// Tries the intake checks first on their own, as tables, and then inside the folio pool.
// cafProblem and checkSigningMaterial both give an empty optional when the material fits and a
// short Spanish reason otherwise; cafRefusal and SigningMaterialRefused wrap that reason in the
// full sentence. The pool tests then script leases whose CAF does not match them and look at which
// rows remain in sii_folio_leases.
QString cafOf(const taxsign_test::CafOptions& options) {
  return QString::fromStdString(taxsign_test::base64(taxsign_test::makeCaf(options).bytes));
}

// The RUT that makeCaf writes unless a case sets another, in the form without dots.
const QString kRut = QString::fromStdString(taxsign_test::kRutEmisor);

TEST(CafIntake, ProblemsOfACafForItsLease) {
  struct Case {
    const char* name;
    QString caf;
    CafLease lease;
    const char* problem;  // nullptr: the CAF fits
  };
  const QString boletas = cafOf({.tipoDte = 39, .desde = 1, .hasta = 500});
  // One byte over the limit before Base64. The filler is not XML either, so getting the size
  // reason shows that the size is checked before the content is parsed.
  QString huge = QString::fromStdString(taxsign_test::base64(std::string(kMaxCafBytes + 1, 'x')));
  // The CAF must cover the lease completely: 101–200 lies within 1–500 and passes, while 450–550
  // begins inside but ends past 500 and is refused. The lease 200–101 has both ends inside the
  // range, so its order needs a check of its own. RUTs are compared without their dots, and an
  // unknown emitter RUT is refused instead of skipping the comparison.
  const Case cases[] = {
      {"a lease cut from the range", boletas, {39, 101, 200, kRut}, nullptr},
      {"the whole range", boletas, {39, 1, 500, QStringLiteral("76.543.210-3")}, nullptr},
      {"another document type", boletas, {33, 1, 100, kRut}, "es del tipo 39 y no del 33"},
      {"folios outside the range", boletas, {39, 450, 550, kRut}, "autoriza los folios 1–500, que no cubren el arriendo"},
      {"inverted lease", boletas, {39, 200, 101, kRut}, "el arriendo 200–101 está invertido"},
      {"inverted range", cafOf({.desde = 90, .hasta = 10}), {39, 10, 90, kRut}, "su rango 90–10 está invertido"},
      {"another RUT", cafOf({.rut = taxsign_test::kOtherRut}), {39, 1, 100, kRut},
       "es del RUT 77777777-7 y no del emisor 76543210-3"},
      {"no emitter RUT known", boletas, {39, 1, 100, QString()}, "es del RUT 76543210-3 y no del emisor (sin RUT)"},
      {"a DOCTYPE", cafOf({.prolog = "<!DOCTYPE AUTORIZACION [<!ENTITY x \"y\">]>\n"}), {39, 1, 100, kRut},
       "trae una declaración de tipo de documento"},
      {"not XML", QString::fromLatin1(QByteArray("<AUTORIZACION><CAF>").toBase64()), {39, 1, 100, kRut},
       "no es un XML legible"},
      {"no range", QString::fromLatin1(QByteArray("<AUTORIZACION><CAF><DA><RE>76543210-3</RE><TD>39</TD></DA></CAF>"
                                                  "</AUTORIZACION>")
                                           .toBase64()),
       {39, 1, 100, kRut}, "le falta el tipo, el rango o el RUT"},
      {"not Base64", QStringLiteral("Q0FG*"), {39, 1, 100, kRut}, "no está en Base64"},
      {"larger than 64 KB", huge, {39, 1, 100, kRut}, "supera los 64 KB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto problem = cafProblem(c.caf, c.lease);
    // The streamed text is evaluated only when the expectation fails, so an empty problem is not
    // dereferenced here.
    if (!c.problem) EXPECT_FALSE(problem) << problem->toStdString();
    else EXPECT_EQ(problem, QString::fromUtf8(c.problem));
  }
  EXPECT_EQ(cafRefusal({39, 1, 100, kRut}, QStringLiteral("supera los 64 KB")),
            QStringLiteral("El CAF recibido para los folios 1–100 no es válido: supera los 64 KB."));
}

TEST(SigningMaterialIntake, OnlyMaterialThatCanSignAtThatMomentPasses) {
  const auto& cert = taxsign_test::certificate();
  // The same certificate is packed with two kinds of encryption. Both must open, since the older
  // RC2-40 form is also accepted.
  const QString modern = QString::fromStdString(taxsign_test::base64(cert.pfxModern));
  const QString rc2 = QString::fromStdString(taxsign_test::base64(cert.pfxRc2));
  const QString password = QString::fromStdString(taxsign_test::kPassword);
  // The test certificate is valid from an hour ago for a year.
  const QDateTime now = QDateTime::currentDateTimeUtc();
  struct Case {
    const char* name;
    QString pfx;
    QString password;
    QDateTime at;
    const char* problem;
  };
  // The moment of the check is a parameter, which lets one certificate serve every date case: two
  // years ahead is past its one-year validity, and two days back is before its start an hour ago.
  const Case cases[] = {
      {"modern file", modern, password, now, nullptr},
      {"RC2-40 file", rc2, password, now, nullptr},
      {"wrong password", modern, QStringLiteral("otra"), now, "la contraseña no abre el certificado"},
      {"not PKCS#12", QString::fromLatin1(QByteArray("hola").toBase64()), password, now,
       "el archivo no es un certificado PKCS#12"},
      {"not Base64", QStringLiteral("@@@"), password, now, "el archivo del certificado no está en Base64"},
      {"expired", modern, password, now.addYears(2), "el certificado está vencido"},
      {"not yet valid", modern, password, now.addDays(-2), "el certificado aún no está vigente"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto checked = settle(checkSigningMaterial(c.pfx, c.password, c.at));
    // Two optionals are nested here. The outer one says the check finished without a failure, and
    // the inner one holds the problem, if there is one.
    ASSERT_TRUE(checked.value);
    if (!c.problem) EXPECT_FALSE(*checked.value) << (*checked.value)->toStdString();
    else EXPECT_EQ(*checked.value, QString::fromUtf8(c.problem));
  }
  EXPECT_EQ(SigningMaterialRefused(QStringLiteral("el certificado está vencido")).message(),
            QStringLiteral("El certificado recibido del servidor no sirve para firmar: el certificado está vencido."));
}

// Tests on this fixture do no sign-in, enrolment or emitter setup of their own; the lease that
// succeeds below shows that the base class provides it.
class LeaseIntakeTest : public SigningTerminalFixture {
 protected:
  std::shared_ptr<FolioOrchestratorImpl> pool() {
    if (!pool_) pool_ = std::make_shared<FolioOrchestratorImpl>(context());
    return pool_;
  }
  std::shared_ptr<FolioOrchestratorImpl> pool_;
};

TEST_F(LeaseIntakeTest, ALeaseWhoseCafCannotSignIsRefusedAndNotKept) {
  server.reply("/sii.SiiService/ListDeviceLeases", sii::ListDeviceLeasesResponse());
  // The lease itself is in order, and only the RUT inside its CAF belongs to another emitter.
  answerLeaseFolios(1, 100, taxsign_test::base64(taxsign_test::makeCaf({.rut = taxsign_test::kOtherRut}).bytes));
  auto refused = settle(pool()->ensureFoliosFor(39));
  ASSERT_TRUE(refused.value);
  EXPECT_FALSE(refused.value->ok);
  // The server did answer, so the refusal must not be taken for a lost connection.
  EXPECT_FALSE(refused.value->offline);
  EXPECT_EQ(refused.value->error, QStringLiteral("El CAF recibido para los folios 1–100 no es válido: es del RUT "
                                                 "77777777-7 y no del emisor 76543210-3.\nDTE 39, ambiente producción."));
  // The check has to come before the insert: a stored range would be handed out folio by folio,
  // with each one failing at the signer.
  EXPECT_EQ(count(QStringLiteral("sii_folio_leases")), 0);

  // The same pool is asked again, this time with a CAF for 1–500 covering the lease 1–100. A
  // refused lease leaves nothing behind that blocks a later one.
  answerLeaseFolios(1, 100, cafB64(39, 1, 500).toStdString());
  auto leased = settle(pool()->ensureFoliosFor(39));
  ASSERT_TRUE(leased.value);
  EXPECT_TRUE(leased.value->ok) << leased.value->error.value_or(QString()).toStdString();
  EXPECT_EQ(count(QStringLiteral("sii_folio_leases")), 1);
}

TEST_F(LeaseIntakeTest, ARestoreSkipsLeasesWhoseCafCannotSign) {
  sii::ListDeviceLeasesResponse leases;
  // The CAF is passed separately from the lease data, so that the two can disagree.
  auto add = [&](const char* id, int code, int start, int end, const QString& caf) {
    auto* l = leases.add_leases();
    l->set_lease_id(id);
    l->set_dte_code(code);
    l->set_lease_start(start);
    l->set_lease_end(end);
    l->set_next_folio(start);
    l->set_caf_b64(caf.toStdString());
  };
  add("good", 39, 1, 100, cafB64(39, 1, 100));
  // The CAF is for type 39 while the lease says 33.
  add("other-type", 33, 1, 100, cafB64(39, 1, 100));
  // The CAF ends at 100, so none of the folios 101 to 200 is authorised.
  add("outside", 39, 101, 200, cafB64(39, 1, 100));
  server.reply("/sii.SiiService/ListDeviceLeases", leases);
  // A bad lease is passed over without failing the restore, so the good ones in the same answer
  // are still kept.
  ASSERT_FALSE(settle(pool()->restoreLeases()).failure);
  // group_concat joins the ids of all rows, so this one comparison also proves that no other lease
  // was stored.
  EXPECT_EQ(queryOne(QStringLiteral("SELECT group_concat(id) FROM sii_folio_leases")), QStringLiteral("good"));
}

}  // namespace
}  // namespace morvia::test
