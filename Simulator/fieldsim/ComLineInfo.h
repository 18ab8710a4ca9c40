#pragma once
// The host's command-line switches BEEPOFF, AUTOSTART and AUTOSTOP, each
// compared without regard to case after a leading "/" or "-" is removed.
// Other parameters are not switches and are left alone.
#include <QStringList>

class CComLineInfo {
public:
    void parse(const QStringList& arguments); // without the program name

    bool beepOff = false;
    bool autoStart = false;
    bool autoStop = false;
};
