#pragma once
#include <QtCore/QLockFile>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

class QLocalServer;

namespace morvia::runner {

// One program per data folder: two processes writing one database file fail each
// other's writes. The first start holds "morvia.lock" in the data folder and listens
// on a local socket named after the folder; a later start finds the lock taken, asks
// the first one to bring its window forward and ends.
//
// A lock left by a process that is gone is taken over: QLockFile checks the process
// id, and a lock whose owner does not answer on the socket (a reused process id after
// a crash) is taken over once it is older than the owner needs to start listening.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(QString dataFolder, QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when this process now owns the data folder and listens for later starts.
  bool acquire();
  bool isOwner() const { return owner_; }
  // Asks the owner to bring its window forward; false when no one answered within `waitMs`.
  bool askOwnerToShow(int waitMs = 2000) const;

  QString lockFilePath() const;
  // The local socket's name: derived from the folder, so each data folder has its own.
  QString serverName() const;

  // What a later start says before it ends.
  static QString alreadyOpenMessage() { return QStringLiteral("Morvia ya está abierto; se muestra su ventana."); }
  // A lock whose owner does not answer is taken over only when older than this.
  static constexpr int kSilentOwnerGraceMs = 5000;

 Q_SIGNALS:
  // A later start asked for the window (on the UI thread).
  void showRequested();

 private:
  bool listen();

  QString folder_;
  QLockFile lock_;
  std::unique_ptr<QLocalServer> server_;
  bool owner_ = false;
};

}  // namespace morvia::runner
