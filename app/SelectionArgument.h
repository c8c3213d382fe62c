#pragma once
// The --select argument, FIRST:LAST in samples with LAST exclusive, as both programs read it.

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "document/SelectionStart.h"
#include "platform/StringTable.h"

// The selection the text stands for; nothing for anything but two whole numbers with LAST > FIRST.
inline std::optional<std::pair<quint32, quint32>> SelectionArgument(const QString& text) {
    const QStringList parts = text.split(u':');
    if (parts.size() != 2) return std::nullopt;
    bool ok1 = false, ok2 = false;
    const quint32 first = parts[0].toUInt(&ok1), last = parts[1].toUInt(&ok2);
    if (!ok1 || !ok2 || last <= first) return std::nullopt;
    return std::pair{first, last};
}

// The line said on standard error when the document starts the selection before the sample
// asked for; empty when it starts there.
inline QString SelectionStartNote(quint32 asked, int bitsPerSample) {
    const quint32 start = SelectionStartFor(asked, bitsPerSample);
    return start == asked ? QString() : Str(StringId::SelectionStartsSampleNot, start, asked);
}
