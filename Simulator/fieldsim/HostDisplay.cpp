/*
 * Checks whether a display can be reached and delivers host messages in a form that suits it.
 * missingDisplay returns an empty string when a requested platform counts as usable and otherwise
 * the text to print; it takes the X11 probe as a function, and the overload without arguments
 * supplies xDisplayAnswers. warn and refuse ask isUnseen whether anybody could close a message
 * box, and so need a QApplication, which missingDisplay does not.
 */
#include "HostDisplay.h"

#include "os/Module.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// A variable set to nothing counts as unset.
bool isSet(const char* variable)
{
    return variable != nullptr && *variable != '\0';
}

} // namespace

QString CHostDisplay::missingDisplay(const char* platform, const char* display, const char* waylandDisplay,
                                     AnswersT answers)
{
    // Without a choice the library tries X11 and Wayland.
    const QStringList platforms = isSet(platform)
                                      ? QString::fromLocal8Bit(platform).split(QLatin1Char(';'), Qt::SkipEmptyParts)
                                      : QStringList{QStringLiteral("xcb"), QStringLiteral("wayland")};
    for (const QString& name : platforms) {
        const QString trimmed = name.trimmed();
        const bool x11 = trimmed == QLatin1String("xcb");
        const bool wayland = trimmed.startsWith(QLatin1String("wayland"));
        // A platform other than xcb or wayland, such as offscreen, counts as usable at once. With
        // "wayland;xcb", WAYLAND_DISPLAY unset and DISPLAY ":0", the first entry fails and the
        // probe decides the second. isSet is tested first so that the probe is not called with
        // null.
        if ((!x11 && !wayland) || (x11 && isSet(display) && answers(display)) || (wayland && isSet(waylandDisplay))) {
            return {};
        }
    }
    // scripts/start says the same before it builds.
    return QStringLiteral(
        "fieldsim: no display found (DISPLAY and WAYLAND_DISPLAY are unset or name no display that answers); to run "
        "without one, start it with QT_QPA_PLATFORM=offscreen (headless) or QT_QPA_PLATFORM=vnc (then watch it with a "
        "VNC viewer on 127.0.0.1, port 5900)");
}

QString CHostDisplay::missingDisplay()
{
    return missingDisplay(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                          &xDisplayAnswers);
}

bool CHostDisplay::xDisplayAnswers(const char* display)
{
    OS::ModuleC xcb;
    // libxcb is loaded at run time; without it, or without one of the three functions, there is no
    // evidence against the display, so the answer is true.
    if (!xcb.open("libxcb.so.1")) {
        return true;
    }
    using ConnectT = void* (*)(const char*, int*);
    using HasErrorT = int (*)(void*);
    using DisconnectT = void (*)(void*);
    const auto connect = reinterpret_cast<ConnectT>(xcb.symbol("xcb_connect"));
    const auto hasError = reinterpret_cast<HasErrorT>(xcb.symbol("xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<DisconnectT>(xcb.symbol("xcb_disconnect"));
    if (connect == nullptr || hasError == nullptr || disconnect == nullptr) {
        return true;
    }
    // A failed connection is an object too, to be given back.
    void* connection = connect(display, nullptr);
    const bool answered = hasError(connection) == 0;
    disconnect(connection);
    return answered;
}

bool CHostDisplay::isUnseen()
{
    const QString platform = QApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

void CHostDisplay::log(const QString& title, const QString& text)
{
    QString oneLine = text;
    // Line breaks become spaces so that each message stays on one line of the log.
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "fieldsim: %s: %s\n", qUtf8Printable(title), qUtf8Printable(oneLine));
}

void CHostDisplay::warn(QWidget* parent, const QString& title, const QString& text)
{
    // With nobody to close it, a modal box would block the program for good.
    if (isUnseen()) {
        log(title, text);
        return;
    }
    QApplication::beep();
    QMessageBox::warning(parent, title, text);
}

void CHostDisplay::refuse(const QString& reason)
{
    std::fprintf(stderr, "fieldsim: %s\n", qUtf8Printable(reason));
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), reason, QMessageBox::Ok);
    if (!isUnseen()) {
        QApplication::beep();
        box.exec();
        return;
    }
    // The platform's note that it keeps no size hints would be the only
    // other line of the run.
    static QtMessageHandler previous = nullptr;
    // Qt wants a plain function pointer, which only a lambda without captures converts to; that is
    // why previous is static.
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type != QtWarningMsg || text != QLatin1String("This plugin does not support propagateSizeHints()")) {
            previous(type, context, text);
        }
    });
    // Queued before exec(), which blocks: the box is accepted once its event loop runs, so the
    // call returns without a user.
    QTimer::singleShot(0, &box, &QMessageBox::accept);
    box.exec();
    qInstallMessageHandler(previous);
}
