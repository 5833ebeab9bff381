/*
 * Runs a screen's builder and, when it throws, turns the exception into text that goes both to the
 * log and onto a scrollable panel returned in the screen's place.
 */
#include "core/widgets/visible_error.h"

#include "core/diagnostics/app_logger.h"
#include "core/diagnostics/error_capture.h"

#include <QtWidgets/QLabel>

namespace morvia {

QString VisibleError::panelText(const QString& errorText) {
  return QStringLiteral("Error al mostrar esta pantalla.\nDetalle en Dev Tools → Registros.\n\n") + errorText;
}

VisibleError::VisibleError(const QString& errorText, QWidget* parent) : QScrollArea(parent) {
  setObjectName(QStringLiteral("VisibleError"));
  setLayoutDirection(Qt::LeftToRight);
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  auto* label = new QLabel(panelText(errorText));
  // Left to detect the format, QLabel could read angle brackets in an error text as markup and
  // hide them.
  label->setTextFormat(Qt::PlainText);
  label->setObjectName(QStringLiteral("VisibleErrorText"));
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  label->setMargin(16);
  label->setStyleSheet(QStringLiteral("QLabel { color: #8B0000; background: #FFEBEE; }"));
  setStyleSheet(QStringLiteral("QScrollArea { background: #FFEBEE; }"));
  setWidget(label);
}

QWidget* buildGuarded(const std::function<QWidget*()>& build, QWidget* parent) {
  try {
    QWidget* w = build();
    // A null from the builder is passed on as it is, so callers must expect it. Qt hides a widget
    // that changes parent: showing it is left to the caller.
    if (w && parent) w->setParent(parent);
    return w;
  } catch (...) {
    const QString text = describeException(std::current_exception());
    AppLogger::error(QString::fromLatin1(kFrameworkLogTag), text);
    return new VisibleError(text, parent);
  }
}

}  // namespace morvia
