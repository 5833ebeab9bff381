/*
 * Answers widget lookups over a local socket in test builds, and compiles to an empty start
 * function otherwise. Each complete line read from a client goes through answer, which parses it
 * and asks find to walk the visible widgets, and the reply is written back on the same socket. No
 * state is kept between requests, so each answer reflects the screen at that moment.
 */
#include "runner/widget_probe.h"

#ifdef MORVIA_TEST_BUILD
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <optional>
#endif

namespace morvia::runner {

#ifdef MORVIA_TEST_BUILD
namespace {

bool shows(const QWidget* widget, const QString& text) {
  if (widget->accessibleName() == text) return true;
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text() == text;
  // Button text may hold a mnemonic marker, so "&Save" matches both "&Save" and "Save".
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
    return button->text() == text || QString(button->text()).remove(QLatin1Char('&')) == text;
  return false;
}

bool underAncestor(const QWidget* widget, const QString& ancestor) {
  if (ancestor.isEmpty()) return true;
  // The walk starts at the widget itself, so a widget carrying the ancestor's name also qualifies.
  for (const QWidget* up = widget; up; up = up->parentWidget())
    if (up->objectName() == ancestor) return true;
  return false;
}

std::optional<QRect> find(const QString& ancestor, const QString& text) {
  std::optional<QRect> best;
  bool bestActive = false;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    const bool active = top->isActiveWindow();
    for (QWidget* widget : top->findChildren<QWidget*>()) {
      if (!widget->isVisible() || widget->width() <= 0 || widget->height() <= 0) continue;
      if (!shows(widget, text) || !underAncestor(widget, ancestor)) continue;
      const QRect rect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
      const auto area = [](const QRect& r) { return qint64(r.width()) * r.height(); };
      // An active window beats any size; within equal activity the smaller area wins, and on a tie
      // the first one found stays.
      if (!best || (active && !bestActive) || (active == bestActive && area(rect) < area(*best))) {
        best = rect;
        bestActive = active;
      }
    }
  }
  return best;
}

QByteArray answer(const QByteArray& line) {
  const QList<QByteArray> parts = line.trimmed().split('\t');
  if (parts.size() != 3 || parts[0] != "find") return "-\n";
  const auto rect = find(QString::fromUtf8(parts[1]), QString::fromUtf8(parts[2]));
  if (!rect) return "-\n";
  return QStringLiteral("%1 %2 %3 %4\n").arg(rect->x()).arg(rect->y()).arg(rect->width()).arg(rect->height()).toUtf8();
}

}  // namespace
#endif

void startWidgetProbe([[maybe_unused]] QObject* parent) {
#ifdef MORVIA_TEST_BUILD
  const QString name = qEnvironmentVariable("MORVIA_E2E_PROBE");
  if (name.isEmpty()) return;
  auto* server = new QLocalServer(parent);
  // A socket file left by a crashed run would make listen fail on Unix, so it is removed first.
  QLocalServer::removeServer(name);
  if (!server->listen(name)) return;
  QObject::connect(server, &QLocalServer::newConnection, server, [server] {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
        while (socket->canReadLine()) socket->write(answer(socket->readLine()));
        socket->flush();
      });
    }
  });
#endif
}

}  // namespace morvia::runner
