#include "HostDisplay.h"
#include "SimApp.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (const QString hint = CHostDisplay::missingDisplay(); !hint.isEmpty()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(hint));
        return 1;
    }
    CSimApp app(argc, argv);
    app.initInstance();
    return app.run();
}
