// "kalvo" answers the analysis tables of a text time series itself, with Qt Core alone, and hands
// every other run to the whole program (kalvo-window). Whichever of the two answers, the user
// must get the same bytes on standard output and standard error and the same exit code.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "app/SeriesExport.h"
#include "tests/support/ChaoticSeries.h"
#include "tests/support/KalvoProcess.h"
#include "tests/support/TestFolders.h"
#include "tests/support/WaveBytes.h"

namespace {

QString WriteSeries(const QString& name, const std::vector<double>& values, const QByteArray& extra = {}) {
    QByteArray text = extra;
    char line[64];
    for (double v : values) text += QByteArray(line, std::snprintf(line, sizeof line, "%.10f\n", v));
    const QString path = test::PrivateFolder() + name;
    EXPECT_TRUE(test::WriteFile(path, text));
    return path;
}

QStringList Sets(std::initializer_list<const char*> pairs) {
    QStringList args;
    for (const char* pair : pairs) args << QStringLiteral("--set") << QString::fromLatin1(pair);
    return args;
}

QString WholeProgram() {
    return QFileInfo(test::KalvoExecutable()).absolutePath() + QStringLiteral("/kalvo-window");
}

// The settings under which the largest exponent of a Henon series takes a moment.
QStringList QuickMaxLyap() {
    return Sets({"IniAnalyseNumPointsLyaMax=3000", "IniAnalyseIterLyaMax=20", "IniAnalyseNumberOfLyaMax=3",
                 "IniAnalyseTauLyaMax=1", "IniAnalyseMinDimDoneMaxLya=2", "IniAnalyseMaxDimDoneMaxLya=3",
                 "IniAnalyseReferenzLyaMax=0"});
}

}  // namespace

TEST(SeriesExport, ItsTablesAreThoseOfTheWholeProgramAndEveryOtherRunGoesToIt) {
    const QString henon = WriteSeries(QStringLiteral("henon.txt"), HenonSeries(3000));
    const QString shortSeries = WriteSeries(QStringLiteral("short.dat"), HenonSeries(20));
    const QString withWords =
        WriteSeries(QStringLiteral("words.txt"), HenonSeries(600), QByteArrayLiteral("x-value\n"));
    const QStringList maxLyap = QuickMaxLyap();
    const QStringList corrDim = Sets(
        {"IniAnalyseDimKorr=1", "IniAnalyseMaxDimKorr=3", "IniAnalyseNumberOfKorr=20", "IniAnalyseTauKorr=1",
         "IniAnalyseIterKorr=100000", "IniAnalyseFitFromKorr=0", "IniAnalyseFitToKorr=0"});
    const QStringList spectrum =
        Sets({"IniAnalyseDimLya=2", "IniAnalyseTauLya=1", "IniAnalyseNumPointsLya=3000"});
    struct Case {
        const char* what;
        QStringList args;
        bool answeredItself;
    };
    const auto run = [](const char* module, const QString& file) {
        return QStringList{QStringLiteral("--export"), QString::fromLatin1(module), QStringLiteral("--open"),
                           file};
    };
    const std::vector<Case> cases = {
        {"largest exponent", run("maxlyap", henon) + maxLyap, true},
        {"many iterations are asked about and kept",
         run("maxlyap", henon) + maxLyap + Sets({"IniAnalyseIterLyaMax=60"}), true},
        {"spectrum with its question", run("lyapspec", henon) + spectrum + Sets({"IniAnalyseIterLya=1500"}),
         true},
        {"correlation sum", run("corrdim", henon) + corrDim, true},
        {"the profile's calculation, an odd start, a file given alone",
         QStringList{QStringLiteral("--export"), QStringLiteral("analysis"), henon,
                     QStringLiteral("--select"), QStringLiteral("3:2001"), QStringLiteral("--channel"),
                     QStringLiteral("right")} +
             corrDim + Sets({"IniAnalyseWhatIs=2"}),
         true},
        {"a series too short", run("maxlyap", shortSeries) + maxLyap, false},
        {"words among the numbers", run("corrdim", withWords) + corrDim, false},
        {"a setting beyond its range", run("corrdim", henon) + Sets({"IniAnalyseNumberOfKorr=10000000"}),
         false},
        {"a selection beyond the series", run("corrdim", henon) + QStringList{"--select", "0:999999"}, false},
        {"a named profile", run("maxlyap", henon) + maxLyap + QStringList{"--profile", "Analytiker"}, false},
        {"a fit range",
         run("corrdim", henon) + corrDim + Sets({"IniAnalyseFitFromKorr=0.01", "IniAnalyseFitToKorr=0.1"}),
         true},
        {"another module's setting", run("maxlyap", henon) + maxLyap + Sets({"IniAllgemeinLanguage=1031"}),
         false},
        {"another module", run("timeseries", henon), false},
        {"no such file", run("maxlyap", test::PrivateFolder() + QStringLiteral("gone.txt")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<SeriesExport> quick = SeriesExport::FromArguments(c.args);
        EXPECT_EQ(quick && quick->Run().has_value(), c.answeredItself);
        const test::KalvoRun ours = test::RunKalvo(c.args);
        const test::KalvoRun whole = test::RunProgram(WholeProgram(), c.args);
        EXPECT_EQ(ours.exitCode, whole.exitCode);
        EXPECT_EQ(ours.out, whole.out);
        EXPECT_EQ(ours.err, whole.err);
        if (c.answeredItself) {
            EXPECT_EQ(ours.exitCode, 0) << ours.err.toStdString();
            EXPECT_GT(ours.out.count(QStringLiteral("\r\n")), 10);
        }
    }
    // The odd start of the one case above is said by both programs alike.
    const test::KalvoRun odd = test::RunKalvo(cases[4].args);
    EXPECT_TRUE(odd.err.contains(QStringLiteral("The selection starts at sample 2, not 3")))
        << odd.err.toStdString();
}

TEST(SeriesExport, NumbersThatCannotBeWrittenToStandardOutputAreAFailureSaidOnStandardError) {
    const QString henon = WriteSeries(QStringLiteral("henon.txt"), HenonSeries(3000));
    const QString wave = test::PrivateFolder() + QStringLiteral("tone.wav");
    ASSERT_TRUE(test::WriteFile(wave, test::Mono16(8000, test::Sine(440, 8000, 4000, 8000))));
    // Standard output is a device that takes nothing: every write to it fails as on a full disk.
    const auto toAFullDevice = [] {
        const int full = ::open("/dev/full", O_WRONLY);
        ::dup2(full, STDOUT_FILENO);
        ::close(full);
    };
    const QStringList maxLyap =
        QStringList{QStringLiteral("--export"), QStringLiteral("maxlyap"), QStringLiteral("--open"), henon} +
        QuickMaxLyap();
    const QStringList fft = {QStringLiteral("--export"), QStringLiteral("fft"), QStringLiteral("--open"),
                             wave};
    // kalvo answers the first itself and hands the second on; kalvo-window answers both.
    for (const QString& program : {test::KalvoExecutable(), WholeProgram()}) {
        for (const QStringList& args : {maxLyap, fft}) {
            SCOPED_TRACE((QFileInfo(program).fileName() + u' ' + args.join(u' ')).toStdString());
            const test::KalvoRun run = test::RunProgram(program, args, toAFullDevice);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(run.err.endsWith(QStringLiteral(
                "The numbers could not be written to standard output (No space left on device).\n")))
                << run.err.toStdString();
            // The same run with room for its numbers succeeds.
            EXPECT_EQ(test::RunProgram(program, args).exitCode, 0);
        }
    }
}

TEST(SeriesExport, AConstantSeriesOrSilenceHasNothingToCalculateAndSaysSo) {
    const QString constant = WriteSeries(QStringLiteral("constant.txt"), std::vector<double>(3000, 3.25));
    const QString silent = test::PrivateFolder() + QStringLiteral("silent.wav");
    ASSERT_TRUE(test::WriteFile(silent, test::Mono16(8000, std::vector<int>(3000, 0))));
    const QString level = test::PrivateFolder() + QStringLiteral("level.wav");
    ASSERT_TRUE(test::WriteFile(level, test::Mono16(8000, std::vector<int>(3000, 5000))));
    for (const char* module : {"maxlyap", "lyapspec", "corrdim"}) {
        for (const QString& file : {constant, silent, level}) {
            const QStringList args = {QStringLiteral("--export"), QLatin1String(module),
                                      QStringLiteral("--open"), file};
            SCOPED_TRACE(args.join(u' ').toStdString());
            const test::KalvoRun ours = test::RunKalvo(args);
            EXPECT_EQ(ours.exitCode, 1);
            EXPECT_TRUE(ours.out.isEmpty());
            EXPECT_TRUE(ours.err.contains(QStringLiteral("The selection is constant")) &&
                        ours.err.contains(QStringLiteral("nothing to calculate")))
                << ours.err.toStdString();
            EXPECT_FALSE(ours.err.contains(QStringLiteral("empty"))) << ours.err.toStdString();
            const test::KalvoRun whole = test::RunProgram(WholeProgram(), args);
            EXPECT_EQ(whole.exitCode, ours.exitCode);
            EXPECT_EQ(whole.err, ours.err);
        }
    }
}

TEST(SeriesExport, WithoutTheWholeProgramBesideItTheProgramSaysSoAndFails) {
    const QString folder = test::PrivateFolder() + QStringLiteral("lonely/");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KALVO_EXECUTABLE), folder + QStringLiteral("kalvo")));
    const test::KalvoRun run = test::RunProgram(folder + QStringLiteral("kalvo"), {QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(folder + QStringLiteral("kalvo-window"))) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
}
