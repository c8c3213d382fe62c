#include "platform/EscapeTarget.h"

#include <QApplication>
#include <QWidget>

namespace {

bool IsProgressBox(const QObject* o) {
    return o && o->objectName() == QLatin1String("kalvoProgress");
}

}  // namespace

bool EscapeClosesMenuOrDialog(const QObject* receiver) {
    // An open menu takes the key even though the window system delivers it (and the shortcut
    // check before it) to the focus widget of the window behind.
    if (QApplication::activePopupWidget()) return true;
    if (const QWidget* modal = QApplication::activeModalWidget(); modal && !IsProgressBox(modal)) return true;
    for (const QObject* o = receiver; o; o = o->parent()) {
        if (IsProgressBox(o)) return false;
        if (o->inherits("QMenu") || o->inherits("QDialog")) return true;
    }
    return false;
}
