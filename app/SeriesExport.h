#pragma once
// The tables of the nonlinear analysis (largest exponent, Lyapunov spectrum, correlation sum)
// exported from a text time series, computed with Qt Core alone: a script that runs one of them
// over many series pays for neither the window libraries nor a document. It takes only the plain
// run (the Standard profile, analysis settings, a selection); anything else, and every run that
// fails or has something to say beyond the table, is left to the whole program, which then does
// and says exactly what it always does. Its tables are the whole program's, byte for byte.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "views/nonlinear/AnalysisSettings.h"

class SeriesExport {
public:
    // The run the arguments (after the program's name) ask for, when it is one this path takes.
    static std::optional<SeriesExport> FromArguments(const QStringList& args);

    struct Output {
        QByteArray standardOutput;  // the table
        QByteArray standardError;   // what the run says on the way (a question it answers No)
    };
    // The table; nothing when the run is left to the whole program after all (a file that is
    // not a plain series, a selection or setting it must refuse, a calculation that has a
    // message). Needs a QCoreApplication.
    std::optional<Output> Run() const;

private:
    std::optional<AnalysisMode> m_mode;  // none: the one the profile chooses ("analysis")
    QString m_file;
    std::optional<std::pair<quint32, quint32>> m_selection;
    std::vector<std::pair<QString, QString>> m_settings;
};
