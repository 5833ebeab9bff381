// Saves a PNG of the whole X display: morvia_screen_grab OUT.png [delay-ms]
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>

#include <cstdio>

// Each failure has its own exit status: 2 for a missing path, 3 for no screen, 4 when the PNG
// cannot be written. A delay that is not a number reads as 0.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: morvia_screen_grab OUT.png [delay-ms]\n");
    return 2;
  }
  if (argc > 2) QThread::msleep(QString::fromLocal8Bit(argv[2]).toULong());
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 3;
  const QPixmap shot = screen->grabWindow(0);
  return shot.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 4;
}
