/*
 * Draws a signed factura on Letter pages and returns the PDF as bytes. printFactura reads the DTE
 * back into a PrintedDocument, opens a writer and a painter on a memory buffer, and has one
 * CopyPainter draw the requested copies one after the other. Within a copy the drawing steps pass
 * a y position down the page, and a line that would run into the space kept for references and
 * footer moves to a new page. The footer is placed from the bottom edge instead of from y, so the
 * height reserved for it and what it draws have to stay in step.
 */
#include "factura_pdf.h"

#include "errors.h"
#include "printed_document.h"
#include "timbre.h"

#include <algorithm>
#include <vector>

#include <QtCore/QBuffer>
#include <QtCore/QStringList>
#include <QtCore/QCoreApplication>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtGui/QPen>

namespace taxsign {

namespace {

// Page geometry in points (the writer runs at 72 dots per inch).
constexpr qreal kPageW = 612, kPageH = 792, kMargin = 36;
// 612 - 72 = 540 points. The widths in kColumns add up to this same number, so a change here has
// to be matched there.
constexpr qreal kContentW = kPageW - 2 * kMargin;
constexpr qreal kRowH = 14;
// Puts the top of the footer at 792 - 36 - 190 = 566. draw() breaks pages against that height and
// footer() starts drawing at it.
constexpr qreal kFooterH = 190;  // totals, timbre and copy mark
constexpr int kTimbreColumns = 16;

const QColor kRed(200, 0, 0);

// The comma appears when both parts have text, so a missing comuna or ciudad leaves no stray
// separator.
QString joinNonEmpty(const QString& a, const QString& b) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  return a + QStringLiteral(", ") + b;
}

QFont font(qreal size, bool bold = false) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPointSizeF(size);
  f.setBold(bold);
  return f;
}

struct Column {
  const char* title;
  qreal width;
  Qt::Alignment align;
};

// Widths sum to 62 + 218 + 48 + 34 + 58 + 50 + 70 = 540, the content width. The order is also the
// order of values[] in row(), which is indexed in parallel.
const Column kColumns[] = {
    {"Código", 62, Qt::AlignLeft},     {"Descripción", 218, Qt::AlignLeft}, {"Cant.", 48, Qt::AlignRight},
    {"Unid.", 34, Qt::AlignLeft},      {"Precio", 58, Qt::AlignRight},      {"Desc.", 50, Qt::AlignRight},
    {"Total", 70, Qt::AlignRight},
};

// Holds references to the writer, painter, document and request, so all four must outlive it. It
// keeps no position of its own, which is why the same object can draw several copies.
class CopyPainter {
 public:
  CopyPainter(QPdfWriter& writer, QPainter& painter, const PrintedDocument& doc, const PrintRequest& request)
      : writer_(writer), p_(painter), doc_(doc), request_(request) {}

  // Header and receptor go on the first page of the copy and the footer on its last; pages in
  // between carry just the table.
  void draw(const QString& mark, bool cedible) {
    qreal y = header();
    y = receptor(y);
    y = tableHead(y);
    for (const PrintedLine& line : doc_.lines) {
      const qreal need = kRowH * rowsFor(line);
      // Without references, rows run from y = 250 to 566 on the first page, so 22 single-row lines
      // fit: the 23rd would end at 572. One reference takes 38 points away and leaves room for 19.
      if (y + need > kPageH - kMargin - kFooterH - referencesHeight()) {
        newPage();
        // A continuation page repeats the column titles at the top margin, so its rows start at 36
        // + 18 = 54.
        y = tableHead(kMargin);
      }
      y = row(line, y);
    }
    y = references(y + 8);
    footer(mark, cedible);
  }

  void newPage() {
    writer_.newPage();
  }

 private:
  // Names over 42 characters get two rows. draw() and row() both ask here, so the height tested
  // for a page break equals the height used.
  int rowsFor(const PrintedLine& line) const { return line.nombre.size() > 42 ? 2 : 1; }

  // Must match what references() uses: the 8-point gap before it, 16 for its title and 14 per
  // entry. Two entries need 24 + 28 = 52.
  qreal referencesHeight() const {
    return doc_.references.empty() ? 0 : 24 + kRowH * static_cast<qreal>(doc_.references.size());
  }

  void textAt(qreal x, qreal y, qreal w, qreal h, const QString& s, Qt::Alignment a = Qt::AlignLeft) {
    p_.drawText(QRectF(x, y, w, h), static_cast<int>(a | Qt::AlignVCenter | Qt::TextWordWrap), s);
  }

  qreal header() {
    p_.setPen(Qt::black);
    p_.setFont(font(12, true));
    textAt(kMargin, kMargin, 340, 18, doc_.emisorRazon);
    p_.setFont(font(8));
    qreal y = kMargin + 20;
    const QStringList lines = {
        doc_.emisorGiro,
        doc_.emisorDireccion,
        joinNonEmpty(doc_.emisorComuna, doc_.emisorCiudad),
        doc_.emisorTelefono.isEmpty() ? QString() : QStringLiteral("Teléfono: ") + doc_.emisorTelefono,
        doc_.emisorCorreo.isEmpty() ? QString() : QStringLiteral("Correo: ") + doc_.emisorCorreo,
    };
    for (const QString& l : lines) {
      if (l.isEmpty()) continue;
      textAt(kMargin, y, 340, 12, l);
      y += 12;
    }

    // The red box with RUT, document type and folio.
    const QRectF box(kPageW - kMargin - 190, kMargin, 190, 78);
    p_.setPen(QPen(kRed, 2));
    p_.drawRect(box);
    p_.setFont(font(11, true));
    textAt(box.x(), box.y() + 6, box.width(), 18, QStringLiteral("R.U.T.: ") + formatRut(doc_.emisorRut), Qt::AlignHCenter);
    p_.setFont(font(9, true));
    textAt(box.x() + 4, box.y() + 24, box.width() - 8, 30, documentTitle(doc_.tipoDte), Qt::AlignHCenter);
    p_.setFont(font(11, true));
    textAt(box.x(), box.y() + 54, box.width(), 18, QStringLiteral("N° ") + doc_.folio, Qt::AlignHCenter);
    if (!request_.sucursalSii.empty()) {
      p_.setFont(font(8, true));
      textAt(box.x(), box.bottom() + 4, box.width(), 12,
             QStringLiteral("S.I.I. - ") + QString::fromStdString(request_.sucursalSii).toUpper(), Qt::AlignHCenter);
    }
    p_.setPen(Qt::black);
    // The 20 points below the box leave room for the S.I.I. office line, which ends 16 below it,
    // whether or not it is printed. A long block of emisor lines would push the result further
    // down.
    return std::max(y, box.bottom() + 20) + 8;
  }

  qreal receptor(qreal y) {
    const QRectF box(kMargin, y, kContentW, 78);
    p_.setPen(QPen(Qt::black, 0.6));
    p_.drawRect(box);
    struct Field {
      QString label, value;
    };
    const Field left[] = {{QStringLiteral("Señor(es):"), doc_.receptorRazon},
                          {QStringLiteral("R.U.T.:"), formatRut(doc_.receptorRut)},
                          {QStringLiteral("Giro:"), doc_.receptorGiro},
                          {QStringLiteral("Dirección:"), doc_.receptorDireccion}};
    const Field right[] = {{QStringLiteral("Fecha emisión:"), doc_.fecha},
                           {QStringLiteral("Comuna:"), doc_.receptorComuna},
                           {QStringLiteral("Ciudad:"), doc_.receptorCiudad},
                           {QStringLiteral("Forma de pago:"), doc_.formaPago}};
    for (int i = 0; i < 4; ++i) {
      // Four rows 17 apart: the last starts at 6 + 51 = 57 and ends at 71, inside the 78-point
      // box.
      const qreal ry = y + 6 + i * 17;
      p_.setFont(font(8, true));
      textAt(kMargin + 6, ry, 70, 14, left[i].label);
      textAt(kMargin + 360, ry, 80, 14, right[i].label);
      p_.setFont(font(8));
      textAt(kMargin + 76, ry, 280, 14, left[i].value);
      textAt(kMargin + 440, ry, kContentW - 446, 14, right[i].value);
    }
    return box.bottom() + 12;
  }

  qreal tableHead(qreal y) {
    p_.setFont(font(8, true));
    p_.fillRect(QRectF(kMargin, y, kContentW, kRowH + 2), QColor(230, 230, 230));
    qreal x = kMargin;
    for (const Column& c : kColumns) {
      textAt(x + 3, y + 1, c.width - 6, kRowH, QString::fromUtf8(c.title), c.align);
      x += c.width;
    }
    return y + kRowH + 4;
  }

  qreal row(const PrintedLine& line, qreal y) {
    p_.setFont(font(8));
    const qreal h = kRowH * rowsFor(line);
    // One value per entry of kColumns, in the same order. An absent quantity prints as 1, while
    // the other absent amounts stay blank because pesos() returns empty text unchanged.
    const QString values[] = {line.codigo,
                              line.nombre + (line.exento ? QStringLiteral(" (exento)") : QString()),
                              pesos(line.cantidad.isEmpty() ? QStringLiteral("1") : line.cantidad),
                              line.unidad,
                              pesos(line.precio),
                              pesos(line.descuento),
                              pesos(line.monto)};
    qreal x = kMargin;
    int i = 0;
    for (const Column& c : kColumns) {
      textAt(x + 3, y, c.width - 6, h, values[i++], c.align);
      x += c.width;
    }
    return y + h;
  }

  qreal references(qreal y) {
    if (doc_.references.empty()) return y;
    p_.setFont(font(8, true));
    textAt(kMargin, y, kContentW, kRowH, QStringLiteral("Referencias"));
    y += kRowH + 2;
    p_.setFont(font(8));
    for (const PrintedReference& r : doc_.references) {
      // The three values are substituted in a single arg() call, so a percent sign followed by a
      // digit inside a folio is not taken for a placeholder.
      QString s = QStringLiteral("Tipo %1, folio %2, fecha %3").arg(r.tipo, r.folio, r.fecha);
      if (!r.razon.isEmpty()) s += QStringLiteral(": ") + r.razon;
      textAt(kMargin, y, kContentW, kRowH, s);
      y += kRowH;
    }
    return y;
  }

  void footer(const QString& mark, bool cedible) {
    const qreal top = kPageH - kMargin - kFooterH;
    p_.setPen(QPen(Qt::black, 0.6));
    p_.drawLine(QPointF(kMargin, top), QPointF(kPageW - kMargin, top));

    // Timbre and its legend, bottom left.
    const QImage timbre = drawPdf417(doc_.ted, kTimbreColumns, 1, 3);
    const qreal w = 230;
    // Keeps the proportions of the barcode image up to a height of 110, beyond which it is
    // flattened to fit above its two legend lines. The product is floating point because w is a
    // qreal, so the ratio is not truncated.
    const qreal h = std::min<qreal>(110, w * timbre.height() / timbre.width());
    // Smoothing would blend neighbouring modules when the image is scaled and blur the edges a
    // scanner looks for.
    p_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p_.drawImage(QRectF(kMargin, top + 10, w, h), timbre);
    p_.setFont(font(7, true));
    textAt(kMargin, top + 14 + h, w, 10, QStringLiteral("Timbre Electrónico SII"), Qt::AlignHCenter);
    p_.setFont(font(7));
    textAt(kMargin, top + 24 + h, w, 10, QStringLiteral("Verifique documento: www.sii.cl"), Qt::AlignHCenter);

    // Totals, right.
    struct Total {
      QString label, value;
    };
    std::vector<Total> totals;
    if (!doc_.neto.isEmpty()) totals.push_back({QStringLiteral("Monto neto $"), pesos(doc_.neto)});
    if (!doc_.exento.isEmpty()) totals.push_back({QStringLiteral("Monto exento $"), pesos(doc_.exento)});
    if (!doc_.iva.isEmpty()) {
      totals.push_back({QStringLiteral("IVA %1% $").arg(doc_.tasaIva.isEmpty() ? QStringLiteral("19") : doc_.tasaIva), pesos(doc_.iva)});
    }
    // Pushed unconditionally and last, so the list is not empty and the bold row in the loop below
    // is this one.
    totals.push_back({QStringLiteral("Total $"), pesos(doc_.total)});
    qreal ty = top + 10;
    const qreal tx = kPageW - kMargin - 200;
    for (std::size_t i = 0; i < totals.size(); ++i) {
      const bool last = i + 1 == totals.size();
      p_.setFont(font(9, last));
      textAt(tx, ty, 110, 15, totals[i].label, Qt::AlignRight);
      textAt(tx + 110, ty, 90, 15, totals[i].value, Qt::AlignRight);
      ty += 16;
    }

    // The copy mark; the cedible copy carries the receipt acknowledgement.
    p_.setFont(font(cedible ? 16 : 10, true));
    textAt(tx, ty + 4, 200, 22, mark, Qt::AlignRight);
    if (cedible) {
      // Fills what is left between the totals and the bottom margin. With four totals ty is 576 +
      // 64 = 640, so the box runs from 670 to 756; fewer totals make it taller. It starts at x =
      // 286, clear of the timbre, which ends at 266.
      const QRectF box(kMargin + 250, ty + 30, kContentW - 250, kPageH - kMargin - (ty + 30));
      p_.drawRect(box);
      p_.setFont(font(7));
      const QString fields = QStringLiteral("Nombre: ____________________  R.U.T.: ______________\n"
                                            "Fecha: ________  Recinto: ____________  Firma: ____________");
      textAt(box.x() + 4, box.y() + 2, box.width() - 8, 24, fields);
      p_.setFont(font(6));
      textAt(box.x() + 4, box.y() + 26, box.width() - 8, box.height() - 28,
             QStringLiteral("El acuse de recibo que se declara en este acto, de acuerdo a lo dispuesto en la letra b) "
                            "del Art. 4°, y la letra c) del Art. 5° de la Ley 19.983, acredita que la entrega de "
                            "mercaderías o servicio(s) prestado(s) ha(n) sido recibido(s)."));
    }
  }

  QPdfWriter& writer_;
  QPainter& p_;
  const PrintedDocument& doc_;
  const PrintRequest& request_;
};

}  // namespace

std::string printFactura(const PrintRequest& request) {
  // The cast gives null both when there is no application object and when it is a QCoreApplication
  // without the GUI part; fonts need the latter.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
    fail("No se puede generar el PDF: el proceso no tiene una aplicación gráfica (QGuiApplication)");
  }
  const PrintedDocument doc = readPrintedDocument(request.dteXml);

  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    // Zero page margins put the painter's origin at the corner of the paper, so kMargin is the one
    // margin in effect.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setTitle(documentTitle(doc.tipoDte) + QStringLiteral(" N° ") + doc.folio);
    writer.setCreator(QStringLiteral("libtaxsign"));
    QPainter painter;
    if (!painter.begin(&writer)) fail("No se pudo iniciar el PDF");
    CopyPainter copy(writer, painter, doc, request);
    bool first = true;
    if (request.incluirTributario) {
      copy.draw(QStringLiteral("COPIA TRIBUTARIA"), false);
      first = false;
    }
    if (request.incluirCedible) {
      // The writer already has an open first page, so a break is needed just when the tributary
      // copy came before; otherwise the PDF would begin with a blank page.
      if (!first) copy.newPage();
      copy.draw(QStringLiteral("CEDIBLE"), true);
    }
    // Ending the painter completes the PDF in the buffer. The enclosing block then destroys the
    // painter before the writer, and both before bytes is read.
    painter.end();
  }
  if (bytes.isEmpty()) fail("No se pudo generar el PDF");
  // The length is passed explicitly because PDF data can contain zero bytes.
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace taxsign
