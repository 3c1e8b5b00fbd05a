#pragma once

#include <QString>

// The document's files: it holds no data, so opening reads nothing and saving writes nothing.

// True when path names a regular file that can be opened for reading; otherwise says why.
bool CheckDocumentReadable(const QString& path, QString* why);

enum class SaveOutcome { kWritten, kFailed };
// Writes path as an empty file. An existing file is emptied only when replaceExisting says the
// user agreed; otherwise an existing file makes this fail and stays as it was.
SaveOutcome WriteEmptyDocument(const QString& path, bool replaceExisting, QString* why);
