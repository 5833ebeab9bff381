/*
 * Cuts elements out of signed documents by plain text search, and hands whole documents to
 * xmlsec1. The readers work on the exact bytes and never parse, which matters because the timbre's
 * signature is checked over the same bytes that element returns.
 */
#include "taxsign_checks.h"

#include "taxsign_material.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

namespace taxsign_test {

std::string element(const std::string& xml, const std::string& name) {
  auto begin = xml.find("<" + name + ">");
  // The trailing space keeps a name from matching a longer one that starts with it.
  if (begin == std::string::npos) begin = xml.find("<" + name + " ");
  if (begin == std::string::npos) return {};
  const std::string close = "</" + name + ">";
  const auto end = xml.find(close, begin);
  if (end == std::string::npos) return {};
  return xml.substr(begin, end + close.size() - begin);
}

std::string tagText(const std::string& xml, const std::string& name) {
  const std::string e = element(xml, name);
  if (e.empty()) return {};
  const auto open = e.find('>');
  // The last 3 counts the two opening characters and the closing bracket of the end tag. For MNT
  // holding 7872, e has 15 characters and open is 4, so 15 - 4 - 1 - 3 - 3 = 4.
  return e.substr(open + 1, e.size() - open - 1 - name.size() - 3);
}

namespace {
bool writeFile(const QString& path, const std::string& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  return true;
}
}  // namespace

VerifyOutcome xmlsecVerify(const std::string& documentBytes) {
  const QString base = qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath());
  QDir().mkpath(base);
  QTemporaryDir dir(base + QStringLiteral("/taxsign-XXXXXX"));
  const QString cert = dir.filePath(QStringLiteral("cert.pem"));
  const QString doc = dir.filePath(QStringLiteral("dte.xml"));
  if (!dir.isValid() || !writeFile(cert, certificate().certPem) || !writeFile(doc, documentBytes)) {
    return {false, "could not write the files"};
  }
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("xmlsec1"), {QStringLiteral("--verify"), QStringLiteral("--id-attr:ID"), QStringLiteral("Documento"),
                                      QStringLiteral("--trusted-pem"), cert, doc});
  if (!p.waitForFinished(60000)) return {false, "xmlsec1 did not run"};
  return {p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAll().toStdString()};
}

}  // namespace taxsign_test
