#pragma once
// The host's command-line switches BEEPOFF, AUTOSTART and AUTOSTOP, each
// compared without regard to case after a leading "/" or "-" is removed.
// Any other parameter is kept as unknown: the host refuses to start with one
// (a misspelt switch would otherwise go unnoticed).
#include <QStringList>

class CComLineInfo {
public:
    // The one line that names the switches.
    static const QString USAGE;

    void parse(const QStringList& arguments); // without the program name

    bool beepOff = false;
    bool autoStart = false;
    bool autoStop = false;
    QStringList unknown;
};
