#include "SimApp.h"

int main(int argc, char** argv)
{
    CSimApp app(argc, argv);
    if (!app.initInstance()) {
        return 1;
    }
    return app.run();
}
