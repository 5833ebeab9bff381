// The test server as a program, for end-to-end tests that start the real Morvia program.
//
//   morvia-grpc-test-server [--plaintext] [--routes FILE] [--calls FILE]
//
// It prints "port <n>", then "ca <file>" (with TLS), then "ready", one per line, and
// serves until its standard input closes. Point the program at it with MORVIA_GRPC_HOST
// (127.0.0.1), MORVIA_GRPC_PORT and MORVIA_EXTRA_CA_FILE (or MORVIA_GRPC_TLS=0).
//
// The routes file is read again for every call, so a test may change the answers while
// the server runs. One route per line, fields separated by tabs: the path, the status
// code, the status message (may be empty), then each response as base64 of its
// encoding, or as "@" and the name of a file that holds it (an answer of hundreds of
// megabytes, which every call would otherwise read through). "<path>\thold" never answers. Lines starting with "#" are comments. A path
// without a route gets status 12.
//
// A line "role<TAB>TOKEN<TAB>KEY<TAB>KEY..." grants the session TOKEN a role with those
// permission keys ("catalog", "catalog.stock"; none: an administrator), and the server
// then refuses that session's calls outside the role as the central server does
// (role_rules.h), with PERMISSION_DENIED. Roles are read again whenever the file changed,
// so a role written before the sign-in answers holds for the session it signs in.
//
// With --calls, each call is appended to FILE as one line: the path, a tab, base64 of
// its request and then a tab and "key=value" for each metadata entry. A call refused for
// its role ends with one more field: "!refused=" and the refusal's message.
#include "grpc/grpc_test_server.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QList>

#include <iostream>
#include <mutex>
#include <string>

using morvia::test::GrpcTestServer;
using morvia::test::ServerCall;

namespace {

struct Route {
  bool hold = false;
  int code = 0;
  std::string message;
  std::vector<std::string> responses;
};

std::optional<Route> findRoute(const QString& file, const std::string& path) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
  while (!in.atEnd()) {
    // Only the line ending goes: a trailing tab may end an empty response (a message that
    // encodes to no bytes), which must still be written.
    QByteArray line = in.readLine();
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QList<QByteArray> fields = line.split('\t');
    if (fields.value(0).toStdString() != path) continue;
    Route route;
    if (fields.value(1) == "hold") {
      route.hold = true;
      return route;
    }
    route.code = fields.value(1).toInt();
    route.message = fields.value(2).toStdString();
    for (qsizetype i = 3; i < fields.size(); ++i) {
      if (fields[i].startsWith('@')) {
        QFile held(QString::fromLocal8Bit(fields[i].mid(1)));
        if (!held.open(QIODevice::ReadOnly)) return std::nullopt;
        route.responses.push_back(held.readAll().toStdString());
      } else {
        route.responses.push_back(QByteArray::fromBase64(fields[i]).toStdString());
      }
    }
    return route;
  }
  return std::nullopt;
}

// The role lines of the routes file, granted to the server (a grant replaces the
// token's earlier one, so a test may change a role while the server runs).
void grantRoles(GrpcTestServer& server, const QString& file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return;
  while (!in.atEnd()) {
    QByteArray line = in.readLine();
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    if (!line.startsWith("role\t")) continue;
    const QList<QByteArray> fields = line.split('\t');
    std::vector<std::string> keys;
    for (qsizetype i = 2; i < fields.size(); ++i)
      if (!fields[i].isEmpty()) keys.push_back(fields[i].toStdString());
    server.grantRole(fields.value(1).toStdString(), std::move(keys));
  }
}

// The routes file as its roles were last read: a file of large answers is read through
// again for its roles only when it changed, not with every call.
struct RolesRead {
  std::mutex mutex;
  QDateTime modified;
  qint64 size = -1;
};

void grantRolesIfChanged(GrpcTestServer& server, const QString& file, RolesRead& read) {
  const QFileInfo info(file);
  std::lock_guard lock(read.mutex);
  if (info.lastModified() == read.modified && info.size() == read.size) return;
  read.modified = info.lastModified();
  read.size = info.size();
  grantRoles(server, file);
}

QByteArray logLine(const morvia::test::ReceivedCall& received) {
  QByteArray line = QByteArray::fromStdString(received.path) + '\t' +
                    QByteArray::fromStdString(received.requests.empty() ? std::string() : received.requests.front())
                        .toBase64();
  for (const auto& [key, value] : received.metadata)
    line += '\t' + QByteArray::fromStdString(key) + '=' + QByteArray::fromStdString(value);
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  bool plaintext = false;
  QString routes;
  QString callsFile;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--plaintext") plaintext = true;
    else if (arg == "--routes" && i + 1 < argc) routes = QString::fromLocal8Bit(argv[++i]);
    else if (arg == "--calls" && i + 1 < argc) callsFile = QString::fromLocal8Bit(argv[++i]);
    else {
      std::cerr << "uso: morvia-grpc-test-server [--plaintext] [--routes ARCHIVO] [--calls ARCHIVO]\n";
      return 2;
    }
  }

  GrpcTestServer server(plaintext ? GrpcTestServer::Security::Plaintext : GrpcTestServer::Security::Tls);
  std::mutex callsMutex;
  RolesRead rolesRead;
  const auto writeLine = [&](const QByteArray& line) {
    if (callsFile.isEmpty()) return;
    std::lock_guard lock(callsMutex);
    QFile out(callsFile);
    if (out.open(QIODevice::Append)) out.write(line + '\n');
  };
  server.onRefusal([&](const morvia::test::ReceivedCall& received, const grpc::Status& refusal) {
    writeLine(logLine(received) + "\t!refused=" + QByteArray::fromStdString(refusal.error_message()));
  });
  server.handleOthers([&](const std::shared_ptr<ServerCall>& call) {
    const auto& received = call->received();
    writeLine(logLine(received));
    if (!routes.isEmpty()) grantRolesIfChanged(server, routes, rolesRead);
    const auto route = routes.isEmpty() ? std::nullopt : findRoute(routes, received.path);
    if (!route) {
      call->finish(grpc::Status(grpc::StatusCode::UNIMPLEMENTED, ""));
      return;
    }
    if (route->hold) return;
    for (const auto& r : route->responses) call->writeBytes(r);
    call->finish(grpc::Status(static_cast<grpc::StatusCode>(route->code), route->message));
  });

  std::cout << "port " << server.port() << '\n';
  if (server.usesTls()) std::cout << "ca " << server.caFile().toStdString() << '\n';
  std::cout << "ready" << std::endl;
  std::string ignored;
  while (std::getline(std::cin, ignored)) {
  }
  return 0;
}
