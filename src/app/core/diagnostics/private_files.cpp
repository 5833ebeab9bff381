#include "core/diagnostics/private_files.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace morvia {

namespace {
constexpr QFileDevice::Permissions kFolderMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}  // namespace

bool makePrivateFolder(const QString& path) {
  if (path.isEmpty()) return false;
  const QString absolute = QFileInfo(path).absoluteFilePath();
  if (QFileInfo(absolute).isDir()) return QFile::setPermissions(absolute, kFolderMode);
  // Each missing level is created with the private mode from the start.
  const QString parent = QFileInfo(absolute).absolutePath();
  if (parent != absolute && !QFileInfo(parent).isDir() && !makePrivateFolder(parent)) return false;
  if (!QDir().mkdir(absolute, kFolderMode) && !QFileInfo(absolute).isDir()) return false;
  return QFile::setPermissions(absolute, kFolderMode);
}

bool makePrivateFile(const QString& path) {
  const QFileInfo info(path);
  if (info.exists() && !info.isFile()) return false;  // never a folder's mode
  if (!info.exists()) {
    if (!QFileInfo(info.absolutePath()).isDir() && !makePrivateFolder(info.absolutePath())) return false;
    QFile file(path);
    // NewOnly: a file that appeared meanwhile is left as it is and tightened below.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kFileMode)) file.close();
  }
  return QFile::setPermissions(path, kFileMode);
}

}  // namespace morvia
