#include "runner/single_instance.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

namespace morvia::runner {

namespace {
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
constexpr QFileDevice::Permissions kLockFolderMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Creates `folder` and each missing folder above it, every one the user's alone from the
// start (the organisation's folder above the data folder too). False when `folder` is
// not there afterwards.
bool makeOwnerOnlyPath(const QString& folder) {
  if (QFileInfo(folder).isDir()) return true;
  const QString parent = QFileInfo(folder).absolutePath();
  if (parent != folder && !makeOwnerOnlyPath(parent)) return false;
  if (!QDir().mkdir(folder, kLockFolderMode) && !QFileInfo(folder).isDir()) return false;
  return true;
}
}  // namespace

SingleInstance::SingleInstance(QString dataFolder, QObject* parent)
    : QObject(parent),
      folder_(QFileInfo(dataFolder).absoluteFilePath()),
      lock_(QDir(folder_).filePath(QStringLiteral("morvia.lock"))) {
  // Held for as long as the program runs: never stale by age, only when its process is gone.
  lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
  if (owner_) lock_.unlock();
}

QString SingleInstance::lockFilePath() const { return QDir(folder_).filePath(QStringLiteral("morvia.lock")); }

QString SingleInstance::serverName() const {
  const QByteArray digest = QCryptographicHash::hash(folder_.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
  return QStringLiteral("morvia-") + QString::fromLatin1(digest);
}

bool SingleInstance::acquire() {
  if (owner_) return true;
  if (!makeOwnerOnlyPath(folder_)) return false;
  // The data folder holds sales, customers and certificates: the user's alone, also
  // when an earlier run or version left it open to others.
  QFile::setPermissions(folder_, kLockFolderMode);
  if (!lock_.tryLock(0)) {
    if (lock_.error() != QLockFile::LockFailedError) return false;
    // The owner's process is alive by its id. One that does not answer on the socket,
    // and is past its start, is not a Morvia holding this folder.
    const QDateTime since = QFileInfo(lockFilePath()).lastModified();
    const bool pastStart = since.isValid() && since.msecsTo(QDateTime::currentDateTime()) > kSilentOwnerGraceMs;
    QLocalSocket probe;
    probe.connectToServer(serverName());
    const bool answered = probe.waitForConnected(1000);
    probe.abort();
    if (answered || !pastStart) return false;
    lock_.removeStaleLockFile();
    if (!lock_.tryLock(0)) return false;
  }
  owner_ = true;
  QFile::setPermissions(lockFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  listen();
  return true;
}

bool SingleInstance::listen() {
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // A socket file left by a process that died goes; the lock says it is ours now.
  QLocalServer::removeServer(serverName());
  if (!server_->listen(serverName())) return false;
  connect(server_.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        // Only the one request is understood; anything else is dropped with the connection.
        const QByteArray data = socket->read(kShowRequest.size());
        if (data == kShowRequest) Q_EMIT showRequested();
        socket->disconnectFromServer();
      });
    }
  });
  return true;
}

bool SingleInstance::askOwnerToShow(int waitMs) const {
  QLocalSocket socket;
  socket.connectToServer(serverName());
  if (!socket.waitForConnected(waitMs)) return false;
  socket.write(kShowRequest);
  const bool sent = socket.waitForBytesWritten(waitMs);
  // The owner closes its end once it has read the request.
  if (sent && socket.state() == QLocalSocket::ConnectedState) socket.waitForDisconnected(waitMs);
  return sent;
}

}  // namespace morvia::runner
