#include "app/StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/StringTable.h"

bool WriteStandardOutput(const QByteArray& bytes) {
    const auto size = static_cast<std::size_t>(bytes.size());
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, size, stdout) == size && std::fflush(stdout) == 0 &&
        !std::ferror(stdout))
        return true;
    const int error = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "%s\n",
                 Str(StringId::NumbersCouldNotWritten, QString::fromLocal8Bit(std::strerror(error)))
                     .toLocal8Bit()
                     .constData());
    return false;
}
