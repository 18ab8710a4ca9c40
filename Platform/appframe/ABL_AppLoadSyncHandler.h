#pragma once
// Told by every application command and by StartApplication which
// application is about to become active, before it is made active.
//
// Decision of this stand-in: the framework keeps the number of the
// application last announced (GetStartingApp; 0 before any), so that what
// runs while the application starts can tell which one it is. Any thread.
namespace ABL {

class AppLoadSyncHandlerC {
public:
    virtual ~AppLoadSyncHandlerC() = default;

    void StartingApp(unsigned long appNo);
    static unsigned long GetStartingApp();
};

} // namespace ABL
