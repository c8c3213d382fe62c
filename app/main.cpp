// Kalvo: sound analysis for teaching acoustics.
//
// The program a user starts. The windows and most command-line runs need Qt's GUI libraries, whose
// loading alone takes longer than a whole nonlinear analysis of a short series; the analysis tables
// of a text time series need only Qt Core. This program answers those runs itself and hands every
// other one, with its arguments unchanged, to the whole program beside it (kalvo-window).

#include <unistd.h>
#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/SeriesExport.h"
#include "app/StandardOutput.h"
#include "platform/StringTable.h"

namespace {

// The whole program, in this program's own folder.
std::string WholeProgramPath() {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return "kalvo-window";
    std::string path(self, static_cast<std::size_t>(length));
    path.erase(path.find_last_of('/') + 1);
    return path + "kalvo-window";
}

int RunWholeProgram(char** argv) {
    const std::string path = WholeProgramPath();
    ::execv(path.c_str(), argv);  // returns only when the program cannot be started
    const int error = errno;
    SetCurrentLanguage(QLocale::system().language() == QLocale::German ? Language::German
                                                                       : Language::English);
    std::fprintf(stderr, "%s\n",
                 Str(StringId::KalvoCannotStartIts, QString::fromLocal8Bit(path.c_str()),
                     QString::fromLocal8Bit(std::strerror(error)))
                     .toLocal8Bit()
                     .constData());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    if (args == QStringList{QStringLiteral("--version")}) {
        std::printf("kalvo %s\n", KALVO_VERSION);
        return 0;
    }
    if (const std::optional<SeriesExport> run = SeriesExport::FromArguments(args)) {
        QCoreApplication application(argc, argv);
        // The names that make the user's data folder, the same as the whole program's.
        QCoreApplication::setApplicationName(QStringLiteral("kalvo"));
        QCoreApplication::setOrganizationName(QStringLiteral("Kalvo"));
        if (const std::optional<SeriesExport::Output> output = run->Run()) {
            std::fwrite(output->standardError.constData(), 1,
                        static_cast<std::size_t>(output->standardError.size()), stderr);
            return WriteStandardOutput(output->standardOutput) ? 0 : 1;
        }
    }
    return RunWholeProgram(argv);
}
