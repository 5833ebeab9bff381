#pragma once
#include <QtCore/qglobal.h>

// The platform library is the one place where the service interfaces are compiled and
// moc'ed, so that the program and App share one staticMetaObject per interface
// (qobject_cast across the library boundary depends on it).
#if defined(MORVIA_PLATFORM_BUILD)
#define MORVIA_PLATFORM_EXPORT Q_DECL_EXPORT
#else
#define MORVIA_PLATFORM_EXPORT Q_DECL_IMPORT
#endif
