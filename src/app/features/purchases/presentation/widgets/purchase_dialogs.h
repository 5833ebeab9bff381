#pragma once
#include "platform/future.h"
// The dialogs of the order editor and the goods reception: a date picker and a
// confirmation with free content.
#include <QtCore/QDate>
#include <QtCore/QFuture>
#include <QtCore/QString>

#include <optional>

class QWidget;

namespace morvia {

// A calendar between `first` and `last` starting at `initial`; none when dismissed.
Future<std::optional<QDate>> pickPurchaseDate(QWidget* context, QDate initial, QDate first, QDate last,
                                               const QString& help = {});

// A dialog with a title, `body` and two buttons; true only for `yes`. `objectName` names
// the dialog's content for tests.
Future<bool> confirmPurchaseStep(QWidget* context, const QString& title, QWidget* body, const QString& no,
                                  const QString& yes, bool destructive, const QString& objectName);

}  // namespace morvia
