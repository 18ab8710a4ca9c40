#pragma once
// The check of a data path before it is used: its top folder (what was a
// drive) must exist, and the folder itself must exist or be creatable, be a
// folder and be writable. A failure beeps and says in a message box that
// the default path will be used (on a platform nobody sees, in the log).
#include <QString>

class QWidget;

bool checkPath(const QString& path, const QString& defaultPath, QWidget* parent);

// `path` when it passes the check, else the default path, which is checked
// (and so created) in turn: a start finds every folder it falls back to.
QString checkedPathOrDefault(const QString& path, const QString& defaultPath, QWidget* parent);

// The same check without messages: empty when usable, else the message.
QString pathProblem(const QString& path, const QString& defaultPath);

// Why the folder cannot hold data, as the rest of a sentence that names it
// ("is not writable: Permission denied", "cannot be created: /srv is not
// writable: Read-only file system"); empty when it can, after it and any
// missing parents were made. Writable means writable for this process, as
// the file system answers (a read-only mount refuses also the superuser).
QString folderProblem(const QString& folder);

// `path` with a trailing '/'.
QString withTrailingSeparator(const QString& path);
