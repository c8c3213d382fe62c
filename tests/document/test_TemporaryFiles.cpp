// On a shared computer another account has used the program first: its temporary files, its
// help pages and even a folder under our name lie in the shared temporary folder. Opening files
// and help must work all the same, without touching what the other account left.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "tests/support/DocFixture.h"
#include "tests/support/KalvoProcess.h"
#include "tests/support/SharedTemp.h"

using namespace test;

using TemporaryFiles = DocFixture;

TEST_F(TemporaryFiles, ASecondAccountOpensStereoAndHighRateFilesAndGetsItsOwnHelp) {
    SharedTemp shared;
    ASSERT_TRUE(shared.IsValid());
    // What the first account left behind, none of it writable for us.
    for (const char* name : {"~TempWave.wav", "~TempWaveMono.wav"})
        ASSERT_TRUE(
            shared.TakeAsAnotherAccount(QLatin1String(name), shared.Path(QStringLiteral("theirs/") + name)));
    ASSERT_TRUE(shared.TakeAsAnotherAccount(QFileInfo(shared.OwnFolderName()).fileName(),
                                            shared.Path(QStringLiteral("theirs/own"))));
    const QString planted = shared.Path(QStringLiteral("kalvo-help/en/html/Hauptfenster.html"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(planted).path()));
    ASSERT_TRUE(WriteFile(planted, "<html>planted</html>"));

    ui.channels.push_back(0);
    ASSERT_TRUE(
        doc.OpenSoundFile(Write(QStringLiteral("stereo.wav"), Wave(2, 44100, 16, Pcm16({1, -1, 2, -2})))));
    EXPECT_EQ(Samples(), (std::vector<double>{-1, -2}));
    ASSERT_TRUE(doc.OpenSoundFile(Write(QStringLiteral("fast.wav"), Mono16(96000, {10, 20, 30, 40}))));
    EXPECT_TRUE(doc.PlaysReducedCopy());
    EXPECT_EQ(ReadFile(SoundDocument::TempWavePath()).right(4), Pcm16({15, 35}));
    ASSERT_TRUE(doc.OpenTimeSeriesFile(Write(QStringLiteral("series.dat"), "1 2 3 4")));
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text.toStdString();

    const QString folder = TemporaryFolder();
    EXPECT_EQ(PrivateModeOf(folder), 0700);
    for (const QString& path : {SoundDocument::TempWavePath(), SoundDocument::TempMonoPath()})
        EXPECT_TRUE(path.startsWith(folder)) << path.toStdString();

    app.OnHelp(QStringLiteral("html/Hauptfenster.html"));
    ASSERT_EQ(ui.pagesOpened.size(), 1);
    const QString page = ui.pagesOpened[0];
    EXPECT_TRUE(page.startsWith(folder)) << page.toStdString();
    EXPECT_FALSE(ReadFile(page).contains("planted"));
    EXPECT_EQ(ReadFile(planted), QByteArray("<html>planted</html>"));  // theirs, untouched
}

// Two Kalvo runs at the same time (two windows, or scripts side by side) each read back their own
// copies of the sound: what another run keeps under the same names in this user's temporary folder
// is neither read nor overwritten, and a run takes its own folder away when it ends.
TEST_F(TemporaryFiles, RunsAtTheSameTimeKeepTheirCopiesApart) {
    SharedTemp shared;
    ASSERT_TRUE(shared.IsValid());
    const QString folder = TemporaryFolder();
    const QByteArray theirs = Mono16(44100, {7, 7, 7, 7});
    const QStringList names = {QStringLiteral("~TempWave.wav"), QStringLiteral("~TempWaveMono.wav")};
    for (const QString& name : names) ASSERT_TRUE(WriteFile(folder + name, theirs));

    ui.channels.push_back(0);
    ASSERT_TRUE(
        doc.OpenSoundFile(Write(QStringLiteral("stereo.wav"), Wave(2, 44100, 16, Pcm16({1, -1, 2, -2})))));
    EXPECT_EQ(Samples(), (std::vector<double>{-1, -2}));
    ASSERT_TRUE(doc.OpenTimeSeriesFile(Write(QStringLiteral("series.dat"), "1 2 3 4")));
    EXPECT_EQ(Samples().size(), 4u);
    for (const QString& name : names) EXPECT_EQ(ReadFile(folder + name), theirs) << name.toStdString();
    const QString ours = QFileInfo(SoundDocument::TempWavePath()).path() + u'/';
    EXPECT_NE(ours, folder);
    EXPECT_TRUE(ours.startsWith(folder)) << ours.toStdString();
    EXPECT_EQ(PrivateModeOf(ours), 0700);

    // A run that was killed left its folder; it goes when the next run makes its own, while
    // that of a run still going stays.
    const QString ended = folder + QStringLiteral("run-2147483646-abcdef");
    const QString going = folder + QStringLiteral("run-1-abcdef");
    ASSERT_TRUE(QDir().mkpath(ended) && QDir().mkpath(going));
    ASSERT_TRUE(WriteFile(ended + QStringLiteral("/~TempWave.wav"), theirs));

    // A script run in the same folder: its own folder is gone when it has ended, ours stays.
    const KalvoRun run =
        RunKalvo({QStringLiteral("--export"), QStringLiteral("timeseries"), QStringLiteral("--open"),
                  Write(QStringLiteral("run.dat"), "1 2 3 4 5 6")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList left = QDir(folder).entryList({QStringLiteral("run-*")}, QDir::Dirs);
    left.sort();
    QStringList expected = {QFileInfo(ours.chopped(1)).fileName(), QStringLiteral("run-1-abcdef")};
    expected.sort();
    EXPECT_EQ(left, expected);
    for (const QString& name : names) EXPECT_EQ(ReadFile(folder + name), theirs) << name.toStdString();
}
