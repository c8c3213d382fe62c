#pragma once
// A file written as a whole or not at all: pictures, and whatever else must never be left half
// written by a full disk.

#include <QByteArray>
#include <QString>

// Writes bytes to path through a file beside it that is renamed at the end, every write checked.
// False, with no file left behind (an existing file keeps its content), when any of it fails.
bool WriteWholeFile(const QString& path, const QByteArray& bytes);
