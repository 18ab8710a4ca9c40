#include "HostDisplay.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

bool isSet(const char* variable)
{
    return variable != nullptr && *variable != '\0';
}

} // namespace

QString CHostDisplay::missingDisplay(const char* platform, const char* display, const char* waylandDisplay)
{
    // Without a choice the library tries X11 and Wayland.
    const QStringList platforms = isSet(platform)
                                      ? QString::fromLocal8Bit(platform).split(QLatin1Char(';'), Qt::SkipEmptyParts)
                                      : QStringList{QStringLiteral("xcb"), QStringLiteral("wayland")};
    for (const QString& name : platforms) {
        const QString trimmed = name.trimmed();
        const bool x11 = trimmed == QLatin1String("xcb");
        const bool wayland = trimmed.startsWith(QLatin1String("wayland"));
        if ((!x11 && !wayland) || (x11 && isSet(display)) || (wayland && isSet(waylandDisplay))) {
            return {};
        }
    }
    return QStringLiteral(
        "fieldsim: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); to run without one, start it "
        "with QT_QPA_PLATFORM=offscreen (headless) or QT_QPA_PLATFORM=vnc (then watch it with a VNC viewer on "
        "port 5900)");
}

QString CHostDisplay::missingDisplay()
{
    return missingDisplay(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
}

bool CHostDisplay::isUnseen()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

void CHostDisplay::log(const QString& title, const QString& text)
{
    QString oneLine = text;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "fieldsim: %s: %s\n", qUtf8Printable(title), qUtf8Printable(oneLine));
}
