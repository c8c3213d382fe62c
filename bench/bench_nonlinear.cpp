// Speed of the three nonlinear calculations on 10 000 values of the Hénon map, with the
// parameters of the established implementations they are compared with (largest exponent:
// dimension 2, delay 1, 5 radii 0.001-0.01, 50 iterations, all reference points; spectrum:
// embedding 2, delay 1, 30 neighbours, all points; correlation sum: dimensions 1-10, delay 1,
// Theiler window 500, 1000 pairs, 100 radii). One line per calculation, on all cores and on
// one and all threads:
//   nonlinear calc=<maxlyap|lyapspec|corrdim> n=<n> ms=<median of the runs>
//   nonlinear calc=<...> n=<n> threads=<N> ms=<median>
// Each run draws its diagram as the analysis window does: while it runs (the largest exponent
// after every radius, the spectrum and the correlation sum whenever the engine reports) and
// once at the end, into a 900 x 600 picture.
// The largest exponent of 5000 values of a sine with one value of 1e9 among them, beside the
// same sine without it:
//   nonlinear calc=maxlyap outlier n=5000 ms=<median> clean_ms=<median> ratio=<ms / clean_ms>
// Where the peers are at hand (../shared/peers beside the source tree), the whole command-line
// run of each calculation against TISEAN's program for the same work (the largest exponent on
// 10 000 and on 100 000 values), both command lines first:
//   nonlinear command kalvo|tisean calc=<...>: <command line>
//   nonlinear whole calc=<...> n=<n> ms=<median wall> cpu_ms=<median CPU> tisean_ms=<...>
//     tisean_cpu_ms=<...> ratio=<ms / tisean_ms> cpu_ratio=<cpu_ms / tisean_cpu_ms>
//     window_ms=<the same run by kalvo-window itself>
// ("kalvo" answers these runs itself, on all cores; its CPU time adds up those of its threads.
// window_ms shows what loading the window libraries would add.)
// Before the timings, the table kalvo exports for the largest exponent of 10 000 Hénon values
// beside lyap_k's output for the same 16-bit samples (kalvo reads a text series as such): for
// every radius, dimension and iteration the number of reference points with neighbours, and S
// as lyap_k prints it (%e), must be the same:
//   nonlinear agree calc=maxlyap n=<n> rows=<lyap_k's lines> counts_equal=<...> values_equal=<...>

#include "analysis/LyapunovKantz.h"
#include "document/TimeSeriesText.h"
#include "tests/support/ChaoticSeries.h"
#include "views/nonlinear/LyapunovPlots.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

template <class F>
double MedianMs(F&& run, int runs) {
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        if (!run()) {
            std::fprintf(stderr, "calculation failed\n");
            return -1.0;
        }
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

bool WriteSeries(const QString& path, const std::vector<double>& values) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    for (double v : values) out.write(QByteArray::number(v, 'g', 17) + '\n');
    return true;
}

struct WholeRun {
    double ms = -1.0;   // wall clock
    double cpu = -1.0;  // user and system time of the process
};

// Runs a program to its end with its output thrown away; false where it could not run or failed.
bool RunOnce(const QStringList& command, WholeRun& run) {
    std::vector<std::string> args;
    for (const QString& a : command) args.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The medians of several whole runs of each command, taken in turns (one run of each, then the
// next round) so that a change in the machine's load falls on all of them alike.
std::vector<WholeRun> WholeSideBySide(const std::vector<QStringList>& commands, int runs) {
    std::vector<std::vector<double>> ms(commands.size()), cpu(commands.size());
    for (int r = 0; r < runs; ++r)
        for (std::size_t c = 0; c < commands.size(); ++c) {
            WholeRun one;
            if (!RunOnce(commands[c], one)) {
                std::fprintf(stderr, "failed: %s\n", qPrintable(commands[c].join(u' ')));
                return {};
            }
            ms[c].push_back(one.ms);
            cpu[c].push_back(one.cpu);
        }
    std::vector<WholeRun> medians;
    for (std::size_t c = 0; c < commands.size(); ++c) {
        std::sort(ms[c].begin(), ms[c].end());
        std::sort(cpu[c].begin(), cpu[c].end());
        medians.push_back({ms[c][ms[c].size() / 2], cpu[c][cpu[c].size() / 2]});
    }
    return medians;
}

// kalvo's table of the largest exponent of n Hénon values against lyap_k's output for the same
// samples, line by line. The command lines are those of the timed runs of these n values, the
// series last in lyap_k's.
void CompareMaxLyapTables(const QStringList& kalvo, QStringList lyapK, const QString& folder, int n) {
    const QString samples = folder + QStringLiteral("/samples.txt"),
                  peerOut = folder + QStringLiteral("/samples.lyap");
    if (!WriteSeries(samples, TimeSeriesText::Scale(HenonSeries(static_cast<std::size_t>(n))))) return;
    lyapK.last() = samples;
    lyapK[lyapK.indexOf(QStringLiteral("-o")) + 1] = peerOut;
    QProcess ours;
    ours.start(kalvo[0], kalvo.mid(1));
    WholeRun peer;
    if (!ours.waitForFinished(-1) || ours.exitCode() != 0 || !RunOnce(lyapK, peer)) {
        std::printf("nonlinear agree calc=maxlyap failed\n");
        return;
    }
    // kalvo: radius, dimension, iteration, S (decimal comma), points with neighbours; one radius
    // after the other, as lyap_k writes them.
    const QList<QByteArray> table = ours.readAllStandardOutput().split('\n');
    QFile peerFile(peerOut);
    if (!peerFile.open(QIODevice::ReadOnly)) return;
    const QList<QByteArray> peerLines = peerFile.readAll().split('\n');
    std::vector<QList<QByteArray>> rows;
    for (qsizetype k = 1; k < table.size(); ++k)
        if (const QList<QByteArray> cells = table[k].trimmed().split('\t'); cells.size() == 5)
            rows.push_back(cells);
    std::vector<QByteArray> radii;  // kalvo's radii in their order
    for (const auto& row : rows)
        if (radii.empty() || radii.back() != row[0]) radii.push_back(row[0]);
    // lyap_k: a block per radius and dimension, "#epsilon= <radius in data units>  dim= <d>",
    // then "iteration S points" where there are points.
    int radius = -1, dim = 0, compared = 0, countsEqual = 0, valuesEqual = 0;
    QByteArray epsilon;
    for (const QByteArray& line : peerLines) {
        if (line.startsWith("#epsilon=")) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.size() != 4) return;
            if (words[1] != epsilon) ++radius;
            epsilon = words[1];
            dim = words[3].toInt();
            continue;
        }
        const QList<QByteArray> cells = line.simplified().split(' ');
        if (cells.size() != 3 || radius < 0 || radius >= static_cast<int>(radii.size())) continue;
        ++compared;
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const QList<QByteArray>& r) {
            return r[0] == radii[radius] && r[1].toInt() == dim && r[2] == cells[0];
        });
        if (row == rows.end()) continue;
        countsEqual += (*row)[4] == cells[2];
        char printed[32];
        std::snprintf(printed, sizeof printed, "%e", QByteArray((*row)[3]).replace(',', '.').toDouble());
        valuesEqual += cells[1] == printed;
    }
    std::printf("nonlinear agree calc=maxlyap n=%d rows=%d counts_equal=%d values_equal=%d\n", n, compared,
                countsEqual, valuesEqual);
    std::fflush(stdout);
}

// The whole command-line runs of the three calculations beside TISEAN's lyap_k, lyap_spec and
// d2 with the options that do the same work. The peers are built once into the build folder.
void CompareWithPeers(const QString& folder) {
    const QString script = QStringLiteral(KALVO_SOURCE_DIR "/../shared/peers/build-tisean.sh");
    if (!QFileInfo::exists(script)) {
        std::printf("nonlinear whole skipped: no peers beside the source tree\n");
        return;
    }
    const QString peers = QStringLiteral(KALVO_BUILD_DIR "/bench/tisean");
    WholeRun built;
    if (!RunOnce({QStringLiteral("/bin/bash"), script, peers}, built)) {
        std::printf("nonlinear whole skipped: the peers did not build\n");
        return;
    }
    const QString henon = folder + QStringLiteral("/henon.txt"),
                  henon5000 = folder + QStringLiteral("/henon5000.txt"),
                  henon100000 = folder + QStringLiteral("/henon100000.txt");
    if (!WriteSeries(henon, HenonSeries(10000)) || !WriteSeries(henon5000, HenonSeries(5000)) ||
        !WriteSeries(henon100000, HenonSeries(100000)))
        return;
    const QString kalvo = QStringLiteral(KALVO_BUILD_DIR "/kalvo");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);  // the program's runs need no display
    const QString out = folder + QStringLiteral("/peer");
    auto set = [](QStringList pairs) {
        QStringList args;
        for (const QString& pair : pairs) args << QStringLiteral("--set") << pair;
        return args;
    };
    struct Case {
        const char* calc;
        int n;
        QStringList ours, theirs;
        int runs = 7;  // fewer for the long runs
    };
    // The largest exponent of a series as the bench times it, in the program and in lyap_k.
    auto maxLyap = [&](const QString& series, int n) {
        return Case{
            "maxlyap",
            n,
            QStringList{kalvo, QStringLiteral("--export"), QStringLiteral("maxlyap"),
                        QStringLiteral("--open"), series} +
                set({QStringLiteral("IniAnalyseNumPointsLyaMax=%1").arg(n), "IniAnalyseIterLyaMax=50",
                     "IniAnalyseNumberOfLyaMax=5", "IniAnalyseTauLyaMax=1", "IniAnalyseRadiusMinLyaMax=0.001",
                     "IniAnalyseRadiusMaxLyaMax=0.01", "IniAnalyseMinDimDoneMaxLya=2",
                     "IniAnalyseMaxDimDoneMaxLya=2", "IniAnalyseReferenzLyaMax=0"}),
            {peers + QStringLiteral("/lyap_k"), QStringLiteral("-M2"), QStringLiteral("-m2"),
             QStringLiteral("-d1"), QStringLiteral("-#5"), QStringLiteral("-s50"), QStringLiteral("-t0"),
             QStringLiteral("-V0"), QStringLiteral("-o"), out + QStringLiteral(".lyap"), series},
            n > 10000 ? 3 : 7};
    };
    // Largest exponent: embedding 2, delay 1, 5 radii from 1/1000 to 1/100 of the data interval,
    // 50 iterations, every point a reference point, no Theiler window.
    // Spectrum: embedding 2, delay 1, 30 neighbours, start radius 1/1000, all points.
    // Correlation sum: dimensions 1-6, delay 1, Theiler window 500, 100 radii from 1/1000 of the
    // interval to the whole, all pairs.
    const std::vector<Case> cases = {
        maxLyap(henon, 10000),
        maxLyap(henon100000, 100000),
        {"lyapspec",
         10000,
         QStringList{kalvo, QStringLiteral("--export"), QStringLiteral("lyapspec"), QStringLiteral("--open"),
                     henon} +
             set({"IniAnalyseNumPointsLya=10000", "IniAnalyseDimLya=2", "IniAnalyseTauLya=1",
                  "IniAnalyseNumberOfLya=30", "IniAnalyseRadiusMinLya=0.001", "IniAnalyseIterLya=10000"}),
         {peers + QStringLiteral("/lyap_spec"), QStringLiteral("-m1,2"), QStringLiteral("-d1"),
          QStringLiteral("-k30"), QStringLiteral("-V0"), QStringLiteral("-o"), out + QStringLiteral(".lyaps"),
          henon}},
        {"corrdim",
         5000,
         QStringList{kalvo, QStringLiteral("--export"), QStringLiteral("corrdim"), QStringLiteral("--open"),
                     henon5000} +
             set({"IniAnalyseNumPointsKorr=5000", "IniAnalyseMaxDimKorr=6", "IniAnalyseTauKorr=1",
                  "IniAnalyseNumberOfKorr=100", "IniAnalyseRadiusMinKorr=0.001", "IniAnalyseRadiusMaxKorr=1",
                  "IniAnalyseIterKorr=2000000000", "IniAnalyseFitFromKorr=0", "IniAnalyseFitToKorr=0"}),
         {peers + QStringLiteral("/d2"), QStringLiteral("-d1"), QStringLiteral("-M1,6"),
          QStringLiteral("-t500"), QStringLiteral("-N0"), QStringLiteral("-#100"), QStringLiteral("-V0"),
          QStringLiteral("-o"), out, henon5000}},
    };
    CompareMaxLyapTables(cases[0].ours, cases[0].theirs, folder, cases[0].n);
    for (const Case& c : cases) {
        std::printf("nonlinear command kalvo calc=%s: %s\n", c.calc, qPrintable(c.ours.join(u' ')));
        std::printf("nonlinear command tisean calc=%s: %s\n", c.calc, qPrintable(c.theirs.join(u' ')));
        QStringList window = c.ours;
        window[0] = QStringLiteral(KALVO_BUILD_DIR "/kalvo-window");
        const std::vector<WholeRun> runs = WholeSideBySide({c.ours, c.theirs, window}, c.runs);
        if (runs.size() != 3) continue;
        const WholeRun &ours = runs[0], &theirs = runs[1], &whole = runs[2];
        std::printf(
            "nonlinear whole calc=%s n=%d ms=%.1f cpu_ms=%.1f tisean_ms=%.1f tisean_cpu_ms=%.1f "
            "ratio=%.2f cpu_ratio=%.2f window_ms=%.1f\n",
            c.calc, c.n, ours.ms, ours.cpu, theirs.ms, theirs.cpu, ours.ms / theirs.ms, ours.cpu / theirs.cpu,
            whole.ms);
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const std::vector<double> series = HenonSeries(10000);
    const std::size_t n = series.size();
    QImage picture(900, 600, QImage::Format_RGB32);
    const QRect rect = picture.rect();
    LyapunovKantz::Hooks hooks;
    hooks.maxLyapProgress = [&](const MaxLyapResult& r) {
        QPainter painter(&picture);
        LyapunovPlots::DrawMaxLyapunovPlot(painter, rect, r);
    };
    hooks.corrDimProgress = [&](const CorrDimResult& r) {
        QPainter painter(&picture);
        LyapunovPlots::DrawCorrDimPlot(painter, rect, r, 0, 0);
    };

    const unsigned all = std::max(1u, std::thread::hardware_concurrency());
    // Every calculation on all cores (threads 0), then on one thread and on as many as there are.
    const std::vector<unsigned> threadCounts = {0u, 1u, all};
    // A line per calculation; threads=N only where the count was given rather than all cores.
    auto report = [n](const char* calc, unsigned threads, double ms) {
        if (threads == 0)
            std::printf("nonlinear calc=%s n=%zu ms=%.1f\n", calc, n, ms);
        else
            std::printf("nonlinear calc=%s n=%zu threads=%u ms=%.1f\n", calc, n, threads, ms);
    };
    for (unsigned threads : threadCounts) {
        const double maxlyap = MedianMs(
            [&] {
                LyapunovKantz engine;
                engine.SetHooks(hooks);
                engine.SetThreads(threads);
                engine.SetParameters(50, 2, 2, 1, 5, 0.001, 0.01, LyapunovKantz::kMaxLyap, ~0u);
                return engine.Calc_Max_Lyap_Exponent(series.data(), n).has_value();
            },
            7);
        report("maxlyap", threads, maxlyap);

        const double spectrum = MedianMs(
            [&] {
                LyapunovKantz engine;
                engine.SetHooks(hooks);
                engine.SetThreads(threads);
                engine.SetParameters(0, 0, 2, 1, 30, 0.001, 0.0, LyapunovKantz::kSpectrum, 0);
                const auto result = engine.CalcLyapSpectrum(series.data(), static_cast<unsigned>(n), n);
                if (!result) return false;
                QPainter painter(&picture);
                LyapunovPlots::DrawSpectrumPlot(painter, rect, *result, result->RowCount(),
                                                LyapunovPlots::KaplanYorkeText(*result));
                return true;
            },
            5);
        report("lyapspec", threads, spectrum);

        const double corrdim = MedianMs(
            [&] {
                LyapunovKantz engine;
                engine.SetHooks(hooks);
                engine.SetThreads(threads);
                engine.SetParameters(1000, 10, 0, 1, 100, 0.001, 1.0, LyapunovKantz::kCorrDim, 0);
                return engine.CalcCorrDim(series.data(), n).has_value();
            },
            7);
        report("corrdim", threads, corrdim);
        std::fflush(stdout);
    }

    // One outlier among the values of a sine.
    {
        std::vector<double> sine(5000);
        for (std::size_t i = 0; i < sine.size(); ++i)
            sine[i] = std::sin(2.0 * M_PI * static_cast<double>(i) / 37.3) +
                      0.3 * std::sin(2.0 * M_PI * static_cast<double>(i) / 11.7);
        std::vector<double> outlier = sine;
        outlier[outlier.size() / 2] = 1e9;
        auto run = [&](const std::vector<double>& values) {
            return MedianMs(
                [&] {
                    LyapunovKantz engine;
                    engine.SetParameters(50, 2, 2, 1, 5, 0.001, 0.01, LyapunovKantz::kMaxLyap, ~0u);
                    return engine.Calc_Max_Lyap_Exponent(values.data(), values.size()).has_value();
                },
                5);
        };
        const double clean = run(sine), wild = run(outlier);
        std::printf("nonlinear calc=maxlyap outlier n=%zu ms=%.1f clean_ms=%.1f ratio=%.2f\n", outlier.size(),
                    wild, clean, wild / clean);
        std::fflush(stdout);
    }

    QTemporaryDir folder;
    if (folder.isValid()) CompareWithPeers(folder.path());
    return 0;
}
