#pragma once
// A small stand-in for a view that the administration feature owns, so the footer works
// before that feature exists.

#include <QtCore/QFuture>

class QWidget;

namespace morvia {

// Asks for the developer-tools password. The check with the server is not here yet, so
// the tools stay locked. Completes when the dialog closes.
QFuture<void> showDevToolsPasswordDialog(QWidget* context);

}  // namespace morvia
