#pragma once
#include <QtCore/QString>

#include <exception>

namespace morvia::platform {
class PlatformRegistry;
}

namespace morvia {

// The tag of errors raised by the toolkit itself (Qt warnings and failed screens).
inline constexpr const char* kFrameworkLogTag = "qt";

// Copies Qt's messages into the log (debug and info as "print", warnings and errors
// with the framework tag), and, when a registry is given, takes the exceptions that
// escape event handlers (tag "async"). The previous message handler still runs.
void installErrorCapture(platform::PlatformRegistry* registry);

// Text of an exception for the log and the error panel.
QString describeException(std::exception_ptr error);

}  // namespace morvia
