/*
 * Reads the simulator's command line switches into flags and decides whether the program should
 * answer and end before it starts.
 */
#include "ComLineInfo.h"

#include <cstdio>

const QString CComLineInfo::USAGE = QStringLiteral(
    "usage: fieldsim [BEEPOFF] [AUTOSTART] [AUTOSTOP] (switches without regard to case, optionally after / or -)");

void CComLineInfo::parse(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        // Checked before the sign is removed, and in this exact case only.
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            help = true;
            continue;
        }
        QString parameter = argument;
        if (parameter.startsWith(QLatin1Char('/')) || parameter.startsWith(QLatin1Char('-'))) {
            // Only one sign is taken off: "-autostop" is known, "--autostop" is not.
            parameter.remove(0, 1);
        }
        if (parameter.compare(QLatin1String("BEEPOFF"), Qt::CaseInsensitive) == 0) {
            beepOff = true;
        } else if (parameter.compare(QLatin1String("AUTOSTART"), Qt::CaseInsensitive) == 0) {
            autoStart = true;
        } else if (parameter.compare(QLatin1String("AUTOSTOP"), Qt::CaseInsensitive) == 0) {
            autoStop = true;
        } else {
            // Kept as typed, sign included, for the error message.
            unknown.append(argument);
        }
    }
}

// Help comes before unknown switches. A value is the exit code, 0 or 2; no value means to go on
// with the start.
std::optional<int> CComLineInfo::answerBeforeStart() const
{
    if (help) {
        std::printf("%s\n", qUtf8Printable(USAGE));
        return 0;
    }
    if (!unknown.isEmpty()) {
        std::fprintf(stderr, "%s (unknown: %s)\n", qUtf8Printable(USAGE),
                     qUtf8Printable(unknown.join(QLatin1Char(' '))));
        return 2;
    }
    return std::nullopt;
}
