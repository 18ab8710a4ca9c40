#pragma once
// The host's command-line switches BEEPOFF, AUTOSTART and AUTOSTOP, each
// compared without regard to case after a leading "/" or "-" is removed.
// "--help" (or "-h") asks for the usage line. Any other parameter is kept
// as unknown: the host refuses to start with one (a misspelt switch would
// otherwise go unnoticed).
#include <QStringList>

#include <optional>

class CComLineInfo {
public:
    // The one line that names the switches.
    static const QString USAGE;

    void parse(const QStringList& arguments); // without the program name

    // What the arguments answer before anything starts: with help the usage
    // line on standard output and 0; with an unknown argument the usage
    // line and the unknown ones on standard error and 2. Nothing when the
    // program may start.
    [[nodiscard]] std::optional<int> answerBeforeStart() const;

    bool help = false;
    bool beepOff = false;
    bool autoStart = false;
    bool autoStop = false;
    QStringList unknown;
};
