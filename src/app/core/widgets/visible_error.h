#pragma once
#include <QtWidgets/QScrollArea>

#include <exception>
#include <functional>

namespace morvia {

// Shown in place of a screen that failed to build: dark red text on light red,
// scrollable, with a pointer to the log in the developer tools.
class VisibleError : public QScrollArea {
  Q_OBJECT
 public:
  explicit VisibleError(const QString& errorText, QWidget* parent = nullptr);
  static QString panelText(const QString& errorText);
};

// Builds a screen; when building throws, logs the error with the framework tag and
// returns the error panel instead.
QWidget* buildGuarded(const std::function<QWidget*()>& build, QWidget* parent = nullptr);

}  // namespace morvia
