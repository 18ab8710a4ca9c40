#pragma once
// Where the window goes. The window library aborts with a message of its own
// when it finds no display, or a display that does not answer; before it
// starts, the host checks the environment and says in one line how to run
// without a display instead. On a platform nobody sees (offscreen, minimal)
// a dialog that waits for the user would wait for ever: the host writes its
// text to the log (standard error) and goes on.
#include <QString>

class QWidget;

class CHostDisplay {
public:
    // Whether the X display `display` (DISPLAY's form) accepts a client.
    using AnswersT = bool (*)(const char* display);

    // The one-line hint when the platform the window library would choose
    // (QT_QPA_PLATFORM, a list separated by ';', or its default) needs a
    // display that the environment does not name (DISPLAY for X11,
    // WAYLAND_DISPLAY for Wayland) or, for X11, one that does not answer;
    // empty when the library may start. Null pointers stand for unset
    // variables.
    static QString missingDisplay(const char* platform, const char* display, const char* waylandDisplay,
                                  AnswersT answers);
    // The same for this process's environment and the X server itself.
    static QString missingDisplay();
    // Connects to the X display as the window library would (through the X
    // client library, with the user's authorisation); true also when that
    // library cannot be loaded, since the window library then says why.
    static bool xDisplayAnswers(const char* display);

    // True on the offscreen and minimal platforms (only once the
    // application object exists).
    static bool isUnseen();
    // Writes a dialog's title and text to standard error as one line.
    static void log(const QString& title, const QString& text);
    // A warning: beeps and shows it in a message box, or on a platform
    // nobody sees writes it to the log.
    static void warn(QWidget* parent, const QString& title, const QString& text);
    // Why the program cannot run, said before it ends: "fieldsim: <reason>"
    // on standard error, and the reason in a message box (beeping) that
    // waits for OK, so that a program started from a desktop launcher is
    // not gone without a word. On a platform nobody sees the box closes
    // itself as soon as it is shown: standard error is read there.
    static void refuse(const QString& reason);
};
