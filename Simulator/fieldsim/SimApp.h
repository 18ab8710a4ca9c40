#pragma once
// The host program: the application object with its start (InitInstance)
// and end (ExitInstance).
#include <QApplication>

#include <memory>

class CMainFrame;

class CSimApp {
public:
    CSimApp(int& argc, char** argv);
    // Waits for the firmware thread, then closes the windows.
    ~CSimApp();

    // Opens the windows, applies the switches and, with AUTOSTART, asks
    // for the firmware's start.
    void initInstance();
    int run();

    CMainFrame* mainFrame() const { return m_mainFrame.get(); }

private:
    QApplication m_application;
    std::unique_ptr<CMainFrame> m_mainFrame;
};
