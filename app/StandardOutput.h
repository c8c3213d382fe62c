#pragma once
// The numbers of an export on standard output, in both programs (kalvo and kalvo-window).

#include <QByteArray>

// Writes bytes to standard output and flushes it. A write that fails (a full disk, a device
// that takes nothing) is no success: it is said on standard error, and the result is false.
bool WriteStandardOutput(const QByteArray& bytes);
