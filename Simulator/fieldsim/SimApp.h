#pragma once
// The host program: the application object with its start (InitInstance)
// and end (ExitInstance). SIGINT, SIGTERM and SIGHUP switch the system off
// as the OFF key does and then end the program with status 0.
#include <QApplication>

#include <memory>

class CHostSignals;
class CMainFrame;
class CPluginModules;

class CSimApp {
public:
    CSimApp(int& argc, char** argv);
    // Waits for the firmware thread, closes the windows, then unloads the
    // plug-ins.
    ~CSimApp();

    // Opens the windows, reads the profile, loads the survey application
    // base and the plug-ins (PluginModules.h), takes the data folder's lock,
    // applies the switches and, with AUTOSTART, asks for the firmware's
    // start. On a platform nobody sees, the first-start warning goes to the
    // log instead of a dialog. 0 when the program runs; else the exit
    // status, its reason written to standard error: 0 for help and 2 for an
    // unknown argument (with the usage line, ComLineInfo.h), 1 when the VNC
    // server cannot be kept to its address, and 1 when a data folder cannot
    // be used or the data folder is in use by another simulator, said in a
    // message box as well (CHostDisplay::refuse).
    [[nodiscard]] int initInstance();
    // The event loop; 0 at once when a signal ended the program during the start.
    int run();

    CMainFrame* mainFrame() const { return m_mainFrame.get(); }

private:
    QApplication m_application;
    // Before the window: the plug-ins are unloaded after it is gone.
    std::unique_ptr<CPluginModules> m_plugins;
    std::unique_ptr<CMainFrame> m_mainFrame;
    std::unique_ptr<CHostSignals> m_signals;
};
