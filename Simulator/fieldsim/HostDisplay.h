#pragma once
// Where the window goes. The window library aborts with a message of its own
// when it finds no display; before it starts, the host checks the
// environment and says in one line how to run without a display instead.
// On a platform nobody sees (offscreen, minimal) a dialog that waits for the
// user would wait for ever: the host writes its text to the log (standard
// error) and goes on.
#include <QString>

class CHostDisplay {
public:
    // The one-line hint when the platform the window library would choose
    // (QT_QPA_PLATFORM, a list separated by ';', or its default) needs a
    // display that the environment does not name (DISPLAY for X11,
    // WAYLAND_DISPLAY for Wayland); empty when the library may start.
    // Null pointers stand for unset variables.
    static QString missingDisplay(const char* platform, const char* display, const char* waylandDisplay);
    // The same for this process's environment.
    static QString missingDisplay();

    // True on the offscreen and minimal platforms (only once the
    // application object exists).
    static bool isUnseen();
    // Writes a dialog's title and text to standard error as one line.
    static void log(const QString& title, const QString& text);
};
