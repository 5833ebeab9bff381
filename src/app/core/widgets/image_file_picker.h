#pragma once
// The one way pages ask the user for a picture file (product pictures, the company logo).
#include "core/providers/scope.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

class QWidget;

namespace morvia {

// Asks the user for an image file: its path, or none when cancelled. Throws (a
// std::exception with the reason) when the picker cannot open.
using ImageFilePicker = std::function<std::optional<QString>(QWidget* parent)>;
// The platform's file dialog over the usual picture types (tests put their own).
extern const Provider<ImageFilePicker> imageFilePickerProvider;

// Where the dialog opens: the user's pictures folder, else the home folder (never the
// folder the program happened to start in).
QString imagePickerStartFolder();

}  // namespace morvia
