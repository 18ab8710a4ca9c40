#include "ComLineInfo.h"
#include "HostDisplay.h"
#include "SimApp.h"

#include <cstdio>

int main(int argc, char** argv)
{
    // The firmware reports on standard output: line by line also into a file
    // or a pipe, so that a killed run keeps its last lines.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The usage and a refused argument need no display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    CComLineInfo commandLine;
    commandLine.parse(arguments);
    if (const std::optional<int> status = commandLine.answerBeforeStart()) {
        return *status;
    }
    if (const QString hint = CHostDisplay::missingDisplay(); !hint.isEmpty()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(hint));
        return 1;
    }
    CSimApp app(argc, argv);
    if (const int status = app.initInstance(); status != 0) {
        return status;
    }
    return app.run();
}
