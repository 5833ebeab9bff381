#include "core/diagnostics/app_logger.h"
#include "core/diagnostics/private_files.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QPromise>
#include <QtCore/QStandardPaths>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace morvia {

namespace {

QMutex& supportMutex() {
  static QMutex m;
  return m;
}
QString& supportOverride() {
  static QString s;
  return s;
}

// One writer thread with a FIFO of jobs: the order of calls is the order on disk.
class LogWriter {
 public:
  LogWriter() : thread_([this] { run(); }) {}
  ~LogWriter() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

  void post(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    cv_.notify_all();
  }

  void drain() {
    std::unique_lock lock(mutex_);
    idleCv_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  }

  // Runs on the writer thread only.
  std::optional<QString> logsDir() {
    if (cachedDir_) return cachedDir_;
    const QString base = supportDirectory();
    if (base.isEmpty()) return std::nullopt;
    const QString dir = base + QStringLiteral("/logs");
    if (!makePrivateFolder(base) || !makePrivateFolder(dir)) return std::nullopt;
    cachedDir_ = dir;
    return cachedDir_;
  }
  void forgetDir() { cachedDir_.reset(); }

 private:
  void run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping and drained
        job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
      }
      try {
        job();
      } catch (...) {
        // A failed write loses only its own line.
      }
      {
        std::lock_guard lock(mutex_);
        busy_ = false;
      }
      idleCv_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::condition_variable idleCv_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false;
  bool stopping_ = false;
  std::optional<QString> cachedDir_;
  std::thread thread_;
};

LogWriter& writer() {
  static LogWriter w;
  return w;
}

QString logFile(const QString& dir, int generation) {
  if (generation == 0) return dir + QStringLiteral("/morvia.log");
  return dir + QStringLiteral("/morvia.%1.log").arg(generation);
}

// This run's start-up lines (tag "boot"), written again at the head of each new log
// after a rotation so that a flood of later lines cannot push them out. Writer thread only.
struct BootHistory {
  static constexpr int kMaxLines = 64;
  QStringList lines;
};
BootHistory& bootHistory() {
  static BootHistory h;
  return h;
}

bool appendOnce(const QString& line) {
  auto dir = writer().logsDir();
  if (!dir) return false;
  const QString current = logFile(*dir, 0);
  QFileInfo info(current);
  const bool rotate = info.exists() && info.size() > AppLogger::kRotateAboveBytes;
  if (rotate) {
    QFile::remove(logFile(*dir, 2));
    if (QFile::exists(logFile(*dir, 1))) QFile::rename(logFile(*dir, 1), logFile(*dir, 2));
    QFile::rename(current, logFile(*dir, 1));
  }
  QFile file(current);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
    writer().forgetDir();
    return false;
  }
  if (rotate) file.write(bootHistory().lines.join(QString()).toUtf8());
  file.write(line.toUtf8());
  file.flush();
  ::fsync(file.handle());
  return true;
}

void appendLine(const QString& line) {
  // The folder may have been removed since it was cached: look for it once more.
  if (!appendOnce(line)) appendOnce(line);
}

// A line repeated without change is counted, not written again: a flood of one notice
// would otherwise rotate the whole history out of the three files. Writer thread only.
struct RepeatState {
  QString key;  // level, tag and message of the last line written
  QString level, tag;
  qint64 repeats = 0;
};
RepeatState& repeatState() {
  static RepeatState r;
  return r;
}
// The count is also written every this many repeats, so that a kill mid-flood loses little of it.
constexpr qint64 kRepeatSummaryEvery = 100000;

void writeRepeatSummary() {
  RepeatState& r = repeatState();
  if (r.repeats == 0) return;
  const qint64 n = r.repeats;
  r.repeats = 0;
  appendLine(AppLogger::formatLine(AppLogger::localIsoNow(), r.level, r.tag,
                                   QStringLiteral("(la línea anterior se repitió %1 %2 más)")
                                       .arg(n)
                                       .arg(n == 1 ? QStringLiteral("vez") : QStringLiteral("veces"))));
}

void writeEntry(const QString& time, const QString& level, const QString& tag, const QString& message) {
  RepeatState& r = repeatState();
  QString key = level + QChar(0) + tag + QChar(0) + message;
  if (key == r.key) {
    if (++r.repeats >= kRepeatSummaryEvery) writeRepeatSummary();
    return;
  }
  writeRepeatSummary();
  r.key = std::move(key);
  r.level = level;
  r.tag = tag;
  const QString line = AppLogger::formatLine(time, level, tag, message);
  if (tag == QLatin1String("boot") && bootHistory().lines.size() < BootHistory::kMaxLines)
    bootHistory().lines.append(line);
  appendLine(line);
}

void enqueue(const QString& level, const QString& tag, const QString& message) noexcept {
  try {
    writer().post([time = AppLogger::localIsoNow(), level, tag, message] { writeEntry(time, level, tag, message); });
  } catch (...) {
  }
}

}  // namespace

QString supportDirectory() {
  QMutexLocker lock(&supportMutex());
  if (!supportOverride().isEmpty()) return supportOverride();
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void setSupportDirectoryForTesting(const QString& path) {
  AppLogger::drain();
  {
    QMutexLocker lock(&supportMutex());
    supportOverride() = path;
  }
  writer().post([] {
    writer().forgetDir();
    repeatState() = RepeatState{};
    bootHistory() = BootHistory{};
  });
  AppLogger::drain();
}

QString AppLogger::localIsoNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const qint64 us = duration_cast<microseconds>(now.time_since_epoch()).count();
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(us / 1000);
  QString text = local.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
  const int micros = static_cast<int>(us % 1000);
  if (micros != 0) text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
  return text;
}

QString AppLogger::formatLine(const QString& localIsoTime, const QString& level, const QString& tag,
                              const QString& message) {
  return localIsoTime + QLatin1Char(' ') + level + QStringLiteral(" [") + tag + QStringLiteral("] ") + message +
         QLatin1Char('\n');
}

void AppLogger::info(const QString& tag, const QString& message) noexcept {
  enqueue(QStringLiteral("INFO"), tag, message);
}
void AppLogger::warn(const QString& tag, const QString& message) noexcept {
  enqueue(QStringLiteral("WARN"), tag, message);
}
void AppLogger::error(const QString& tag, const QString& error, const QString& stackTrace) noexcept {
  try {
    enqueue(QStringLiteral("ERROR"), tag, stackTrace.isEmpty() ? error : error + QLatin1Char('\n') + stackTrace);
  } catch (...) {
  }
}

Future<QString> AppLogger::readAll() {
  auto promise = std::make_shared<QPromise<QString>>();
  QFuture<QString> future = promise->future();
  promise->start();
  writer().post([promise] {
    writeRepeatSummary();
    QString all;
    if (auto dir = writer().logsDir()) {
      for (int generation : {2, 1, 0}) {
        QFile f(logFile(*dir, generation));
        if (!f.exists() || !f.open(QIODevice::ReadOnly)) continue;
        all += QString::fromUtf8(f.readAll());
      }
    }
    promise->addResult(all);
    promise->finish();
  });
  return future;
}

Future<std::optional<QString>> AppLogger::path() {
  auto promise = std::make_shared<QPromise<std::optional<QString>>>();
  QFuture<std::optional<QString>> future = promise->future();
  promise->start();
  writer().post([promise] {
    promise->addResult(writer().logsDir());
    promise->finish();
  });
  return future;
}

void AppLogger::drain() {
  // What a flood left counted is written before the caller reads the files or exits.
  writer().post([] { writeRepeatSummary(); });
  writer().drain();
}

}  // namespace morvia
