#include "HostDisplay.h"
#include "SimApp.h"

#include <cstdio>

int main(int argc, char** argv)
{
    // The firmware reports on standard output: line by line also into a file
    // or a pipe, so that a killed run keeps its last lines.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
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
