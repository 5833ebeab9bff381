#pragma once
// The user's documents folder, under which the signed XML copies go ("out/dte"). Empty
// means the platform's documents folder, looked up when a copy is written; tests give
// a folder of their own.
#include "core/providers/scope.h"

#include <QtCore/QString>

#include <memory>

namespace morvia {

inline const Provider<QString> dteDocumentsFolderProvider{[](Scope&) { return std::make_shared<QString>(); },
                                                          "dteDocumentsFolderProvider"};

}  // namespace morvia
