// The yardstick of the program's start-up: the least a Qt Widgets program does before
// its first window is on screen. It prints the wall-clock time (microseconds since the
// epoch) at which its window was first painted, then ends. measure-startup runs it
// beside the program.
#include <QtCore/QTimer>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <chrono>
#include <cstdio>

namespace {

class FirstPaint final : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QLabel::paintEvent(event);
    if (painted_) return;
    painted_ = true;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::printf("painted %lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
    std::fflush(stdout);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  }

 private:
  bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  FirstPaint window(QStringLiteral("Morvia"));
  window.resize(1280, 800);
  window.show();
  return app.exec();
}
