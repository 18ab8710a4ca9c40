#pragma once
// The main window: a multiple-document frame holding the simulator frame
// (screen and keypad) and the debug frame, with the host's menus.
// Release mode, which the host always runs in, removes the View menu, the
// self-check and macro items and the debug window's clear item from the
// menus; their commands still work when invoked.
#include <QMainWindow>
#include <QMdiSubWindow>

class CDebugFrame;
class CSimView;
class QAction;
class QMdiArea;
class QMenu;

// The simulator's child frame: caption only, fixed size, cannot be closed.
class CSimFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    static constexpr int WIDTH = 430, HEIGHT = 670;

    explicit CSimFrame(QWidget* parent);
    CSimView* view() const { return m_view; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CSimView* m_view;
};

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // User message of the main frame: play the chosen macro.
    static constexpr unsigned UM_PLAY_MACRO = 11;

    CMainFrame();
    // Writes the paths and flags to the profile.
    ~CMainFrame() override;

    CSimFrame* simFrame() const { return m_simFrame; }
    CDebugFrame* debugFrame() const { return m_debugFrame; }
    QMenuBar* menus() const { return menuBar(); }

    // Restores "MainFramePos"; false when there is no valid placement.
    bool restorePlacement();
    void removeReleaseModeItems();

    // The commands.
    void onScreenShot();
    // Writes the screenshot and remembers its folder; false with a message
    // box when it cannot be written.
    bool takeScreenShot(const QString& path);
    void onStartRecording();
    void onStopRecording();
    void onPlayMacro();
    void onArrange(bool horizontally);
    void onToggleDebug();
    void onClearDebug();
    void onDataPaths();
    void onDebugDialog();
    void onSensorType();
    void onRunTests();
    void onWarning();
    void onAbout();
    // The about box's text: the title and the system's software version.
    static QString aboutText();

    // File > Exit, closing the window and the answer to an ending signal:
    // switches the system off as the OFF key does, waits for the firmware's
    // thread to end (a start under way is let finish first, since a stop
    // before it runs would be lost), then closes the window and leaves every
    // event loop with 0.
    void switchOffAndClose();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void continueSwitchOff();
    QString chooseMacroFile(const QString& title);
    void updateToolsMenu();

    QMdiArea* m_mdi;
    CSimFrame* m_simFrame;
    CDebugFrame* m_debugFrame;
    QMenu* m_viewMenu = nullptr;
    QMenu* m_toolsMenu = nullptr;
    QMenu* m_windowMenu = nullptr;
    QMenu* m_macroMenu = nullptr;
    QAction* m_debugAction = nullptr;
    QAction* m_runTestsAction = nullptr;
    QAction* m_toolsSeparator = nullptr;
    QAction* m_windowSeparator = nullptr;
    QAction* m_clearDebugAction = nullptr;
    QAction* m_screenShotAction = nullptr;
    QAction* m_startRecordingAction = nullptr;
    QAction* m_stopRecordingAction = nullptr;
    QAction* m_playAction = nullptr;
    QString m_macroFile;
    bool m_offKeySent = false;
};
