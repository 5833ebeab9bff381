#include "platform/background_pool.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThreadPool>

namespace morvia {

QThreadPool* backgroundPool() {
  // Made on first use; its tasks are waited for as the application object goes, as Qt's
  // own pool's are, and the pool itself stays to the end of the process.
  static QThreadPool* pool = [] {
    auto* made = new QThreadPool;
    made->setObjectName(QStringLiteral("MorviaBackground"));
    qAddPostRoutine([] { backgroundPool()->waitForDone(); });
    return made;
  }();
  return pool;
}

}  // namespace morvia
