#include "ComLineInfo.h"

const QString CComLineInfo::USAGE = QStringLiteral(
    "usage: fieldsim [BEEPOFF] [AUTOSTART] [AUTOSTOP] (switches without regard to case, optionally after / or -)");

void CComLineInfo::parse(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        QString parameter = argument;
        if (parameter.startsWith(QLatin1Char('/')) || parameter.startsWith(QLatin1Char('-'))) {
            parameter.remove(0, 1);
        }
        if (parameter.compare(QLatin1String("BEEPOFF"), Qt::CaseInsensitive) == 0) {
            beepOff = true;
        } else if (parameter.compare(QLatin1String("AUTOSTART"), Qt::CaseInsensitive) == 0) {
            autoStart = true;
        } else if (parameter.compare(QLatin1String("AUTOSTOP"), Qt::CaseInsensitive) == 0) {
            autoStop = true;
        } else {
            unknown.append(argument);
        }
    }
}
