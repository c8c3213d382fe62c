// Runs every test with a Qt application on the offscreen platform, so widgets can be built
// and no window ever appears, in folders of this process's own.

#include <gtest/gtest.h>
#include <QApplication>

#include "tests/support/TestFolders.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // On a desktop (or with a virtual X server up) the offscreen platform would reach for the
    // display's OpenGL through GLX, and the programs the tests start would inherit the display:
    // the suite then ran differently from one without a display. Offscreen means no display.
    if (qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen"))) {
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
    }
    test::UsePrivateFolders();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kalvo"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
