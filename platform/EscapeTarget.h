#pragma once
// Where an Escape key goes: a menu, a list's pop-up or a dialog closes on it, and then it is
// meant for that alone; anywhere else in the program it cancels the running calculations.

class QObject;

// True when an Escape sent to receiver closes a menu, a pop-up or a dialog. The progress box
// of a calculation counts as none of them: Escape there cancels the calculation.
bool EscapeClosesMenuOrDialog(const QObject* receiver);
