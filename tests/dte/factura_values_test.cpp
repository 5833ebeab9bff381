// Invoice lines and references: amounts in whole pesos, and the one JSON form they are
// stored and signed in (integers stay integers, reals keep their decimal point).
#include "features/dte/domain/entities/factura_detalle.h"
#include "features/dte/domain/entities/sii_document_type.h"

#include <gtest/gtest.h>

namespace morvia {
namespace {

// Pins down the arithmetic and the JSON form of invoice lines and references, plus the lookup of
// document types, with no database or server. Amounts follow one path: quantity times price gives
// the base, the discount is taken from it, and the rest is the line's amount. The JSON tests write
// a value, compare the exact text, and read it back, since stored documents are signed again from
// that text. Changing a key, its order or a number's form breaks them.
FacturaDetalle line(DteNumber cantidad, DteNumber precio) {
  FacturaDetalle d;
  d.nombre = QStringLiteral("Café");
  d.cantidad = cantidad;
  d.precio = precio;
  return d;
}

// Integer and real stay distinct kinds even at equal value, which decides the JSON text: i(2) is
// written as 2, r(2.0) as 2.0.
DteNumber i(qint64 v) { return DteNumber::ofInteger(v); }
DteNumber r(double v) { return DteNumber::ofReal(v); }

TEST(FacturaDetalleAmounts, Table) {
  struct Case {
    const char* name;
    FacturaDetalle d;
    qint64 base, discount, amount;
  };
  // Takes the line by value, so each case gets its own copy with the discounts added.
  auto with = [](FacturaDetalle d, std::optional<DteNumber> pct, std::optional<qint64> monto) {
    d.descuentoPct = pct;
    d.descuentoMonto = monto;
    return d;
  };
  // The base is cut to whole pesos, 0.5 x 3999 = 1999.5 giving 1999, but a percentage is rounded,
  // 10 % of 5 = 0.5 giving 1. A discount amount above zero wins over the percentage; zero or less
  // counts as not given. The line's amount is not held at zero: price 0 with 100 off gives -100.
  const Case cases[] = {
      {"3 x 1990 at 10 %", with(line(i(3), i(1990)), i(10), std::nullopt), 5970, 597, 5373},
      {"half a unit truncates", line(r(0.5), i(3999)), 1999, 0, 1999},
      {"amount replaces percent", with(line(r(0.5), i(3999)), i(10), 500), 1999, 500, 1499},
      {"quantity 0 is one unit", line(i(0), i(1500)), 1500, 0, 1500},
      {"real quantity 0 is one unit", line(r(0.0), r(99.9)), 99, 0, 99},
      {"price 0 ignores percent", with(line(i(4), i(0)), i(50), std::nullopt), 0, 0, 0},
      {"price 0 keeps an amount", with(line(i(1), i(0)), std::nullopt, 100), 0, 100, -100},
      {"amount 0 falls back to percent", with(line(i(1), i(1000)), r(12.5), 0), 1000, 125, 875},
      {"negative amount falls back to percent", with(line(i(1), i(1000)), i(5), -3), 1000, 50, 950},
      {"half a peso rounds away from zero", with(line(i(1), i(5)), i(10), std::nullopt), 5, 1, 4},
      {"negative percent gives nothing", with(line(i(1), i(100)), i(-10), std::nullopt), 100, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The three figures are checked apart, so a failure shows whether the base, the discount or
    // the subtraction moved.
    EXPECT_EQ(c.d.baseMontoPesos(), c.base);
    EXPECT_EQ(c.d.descuentoPesos(), c.discount);
    EXPECT_EQ(c.d.montoPesos(), c.amount);
  }
}

TEST(FacturaDetalleJson, WritesKeysInOrderAndOnlyWhenTheyCount) {
  // Whole values given as reals must keep their decimal point, 2.0 and 1990.0. Both discounts are
  // written too, although only the amount takes effect.
  FacturaDetalle d = line(r(2.0), r(1990.0));
  d.descuentoPct = r(0.5);
  d.descuentoMonto = 150;
  d.unidadMedida = QStringLiteral("KG");
  d.codigo = QStringLiteral("SKU-ñ");
  d.exento = true;
  EXPECT_EQ(detallesToJsonText({d}).toStdString(),
            "[{\"nombre\":\"Café\",\"cantidad\":2.0,\"precio\":1990.0,\"descuento_pct\":0.5,\"descuento_monto\":150,"
            "\"unidad_medida\":\"KG\",\"codigo\":\"SKU-ñ\",\"exento\":true}]");

  FacturaDetalle plain = line(i(2), i(1990));
  // Zero discounts and empty texts are set here, yet they must leave no key behind, and neither
  // does exento when false.
  plain.descuentoPct = i(0);
  plain.descuentoMonto = 0;
  plain.unidadMedida = QString();
  plain.codigo = QString();
  EXPECT_EQ(plain.toJson().dump(), "{\"nombre\":\"Café\",\"cantidad\":2,\"precio\":1990}");
}

TEST(FacturaDetalleJson, RoundTripKeepsValuesAndDropsEmptyOptionals) {
  FacturaDetalle d = line(r(0.75), i(3999));
  d.descuentoPct = r(7.5);
  d.unidadMedida = QStringLiteral("KG");
  d.codigo = QString();
  const QList<FacturaDetalle> back = detallesFromJsonText(detallesToJsonText({d}));
  ASSERT_EQ(back.size(), 1);
  // An empty code is not written, so it comes back as absent rather than empty. The expected value
  // has to allow for that.
  FacturaDetalle expected = d;
  expected.codigo = std::nullopt;
  EXPECT_EQ(back.front(), expected);
  EXPECT_FALSE(back.front().cantidad.isInteger);
  EXPECT_TRUE(back.front().precio.isInteger);
  // 0.75 x 3999 = 2999.25 gives a base of 2999; 7.5 % of it rounds to 225, leaving 2774 on both
  // sides.
  EXPECT_EQ(back.front().montoPesos(), d.montoPesos());
}

TEST(FacturaDetalleJson, ReadingIsStrict) {
  const auto read = [](const char* text) { return FacturaDetalle::fromJson(DteJson::parse(text)); };
  // A real discount amount is accepted and cut to whole pesos: 150.7 gives 150, where rounding
  // would give 151.
  EXPECT_EQ(read(R"({"nombre":"a","cantidad":1,"precio":10,"descuento_monto":150.7})").descuentoMonto, 150);
  EXPECT_FALSE(read(R"({"nombre":"a","cantidad":1,"precio":10})").exento);
  // A missing quantity is an error and does not become the one unit that a quantity of 0 stands
  // for. The lines after it show that no type is converted, not even "1" to a number or 1 to true.
  EXPECT_THROW(read(R"({"nombre":"a","precio":10})"), DteJsonError);
  EXPECT_THROW(read(R"({"nombre":"a","cantidad":"1","precio":10})"), DteJsonError);
  EXPECT_THROW(read(R"({"nombre":1,"cantidad":1,"precio":10})"), DteJsonError);
  EXPECT_THROW(read(R"({"nombre":"a","cantidad":1,"precio":10,"exento":1})"), DteJsonError);
  EXPECT_THROW(read(R"({"nombre":"a","cantidad":1,"precio":10,"codigo":5})"), DteJsonError);
  // Broken syntax raises the same error type as a wrong field, so a caller needs only one handler
  // for unreadable lines.
  EXPECT_THROW(detallesFromJsonText(QStringLiteral("{not json")), DteJsonError);
}

TEST(FacturaReferenciaJson, FolioTravelsAsTextAndEmptyOptionalsStayOut) {
  FacturaReferencia ref;
  ref.tpoDocRef = QStringLiteral("39");
  ref.folioRef = 1234;
  ref.razonRef = QStringLiteral("Anula boleta");
  ref.codRef = 1;
  ref.indGlobal = true;
  ref.rutOtr = QString();
  ref.fchRef = QStringLiteral("2026-12-01");
  EXPECT_EQ(ref.toJson().dump(),
            "{\"tpo_doc_ref\":\"39\",\"folio_ref\":\"1234\",\"razon_ref\":\"Anula boleta\",\"cod_ref\":1,"
            "\"ind_global\":true,\"fch_ref\":\"2026-12-01\"}");
  const QList<FacturaReferencia> back = referenciasFromJsonText(referenciasToJsonText({ref}));
  FacturaReferencia expected = ref;
  expected.rutOtr = std::nullopt;
  ASSERT_EQ(back.size(), 1);
  EXPECT_EQ(back.front(), expected);

  // The type and the folio are written even when no folio was set, which then reads "0"; the other
  // fields stay out.
  FacturaReferencia bare;
  bare.tpoDocRef = QStringLiteral("SET");
  EXPECT_EQ(bare.toJson().dump(), "{\"tpo_doc_ref\":\"SET\",\"folio_ref\":\"0\"}");

  // Text that is no number reads as folio 0 without an error, but a folio given as a JSON number
  // is refused.
  EXPECT_EQ(FacturaReferencia::fromJson(DteJson::parse(R"({"tpo_doc_ref":"33","folio_ref":"abc"})")).folioRef, 0);
  EXPECT_THROW(FacturaReferencia::fromJson(DteJson::parse(R"({"tpo_doc_ref":"33","folio_ref":12})")), DteJsonError);
  EXPECT_THROW(FacturaReferencia::fromJson(DteJson::parse(R"({"tpo_doc_ref":"33","folio_ref":"1","cod_ref":"1"})")),
               DteJsonError);
}

TEST(DocumentTypes, Table) {
  // Adding or removing a type means changing this count. It is asserted first because front() and
  // back() need a list that is not empty.
  ASSERT_EQ(siiDocumentTypes().size(), 37u);
  EXPECT_STREQ(siiDocumentTypes().front().code, "30");
  EXPECT_STREQ(siiDocumentTypes().back().code, "SET");
  EXPECT_EQ(siiDocumentTypeLabel(QStringLiteral("39")), QStringLiteral("Boleta Electrónica"));
  EXPECT_EQ(siiDocumentTypeLabel(QStringLiteral("61")), QStringLiteral("Nota de Crédito Electrónica"));
  EXPECT_FALSE(siiDocumentTypeFor(QStringLiteral("99")));
  // An unknown code is its own label, so a caller always has something to show, while
  // siiDocumentTypeFor tells that the code is not in the table.
  EXPECT_EQ(siiDocumentTypeLabel(QStringLiteral("99")), QStringLiteral("99"));
}

}  // namespace
}  // namespace morvia
