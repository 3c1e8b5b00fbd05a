#pragma once

#include <QString>

// The profile file the recent-file list is kept in, as the settings library lays it out for a
// user: <config home>/<organisation>/<application>.conf. The config home is XDG_CONFIG_HOME when
// it is an absolute path, else $HOME/.config; empty when neither is known (no profile is kept).
QString ProfileFilePath(const QString& organisation, const QString& application);

// Empty when the settings library may open path: a regular file, or nothing there yet.
// Otherwise why it must not be opened (a pipe would block the open, a device would be read or
// written), for instance "a named pipe, not a regular file". The lock file the library takes
// beside it when writing counts too.
QString ProfileFileProblem(const QString& path);
