#pragma once
// The program's own files hold sales, customers and sealed certificates: folders it
// creates are 0700 and files 0600, like the preferences. Existing ones are tightened.
#include <QtCore/QString>

namespace morvia {

// Creates `path` and any missing parent; the folders created and `path` itself end up
// 0700. False when the folder is not there afterwards.
bool makePrivateFolder(const QString& path);
// Creates `path` empty with mode 0600 when it does not exist (its folder through
// makePrivateFolder); sets an existing file to 0600. False when that fails.
bool makePrivateFile(const QString& path);

}  // namespace morvia
