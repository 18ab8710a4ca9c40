#pragma once
// The host's process-wide state: data paths, switches and flags, the
// simulated identity and the screen window. Written only on the UI thread;
// the firmware thread reads the paths and the remote port at its start.
#include "DataFolderLock.h"

#include <QString>

#include <cstdint>

class QWidget;
class CSimWnd;

struct CSimHostState {
    static CSimHostState& instance();

    // The documents folder followed by "SystemZento/GPSZento/"; without a
    // documents folder "<home>/SURVEYZENTO/SIM/".
    static QString defaultDataRoot();

    // Reads the paths and flags of the "Configuration" section; a path that
    // fails the path check falls back to its default, saying so in a box.
    // The data root and the PC-card path are handed to the drive map. When
    // a path and its default both cannot be used, nothing more is checked
    // or handed over, the paths keep what is stored, and the answer says
    // which folder cannot be used and why (the program cannot run then);
    // empty otherwise.
    [[nodiscard]] QString loadFromProfile(QWidget* messageParent);
    // Writes them back (at the main window's end).
    void saveToProfile() const;

    QString dataRoot, pcCardPath, macroPath, screenShotPath;
    QString defaultRoot, defaultPcCardPath, defaultMacroPath;
    bool showWarning = true;
    int measDataOn = 0;
    bool beep = true;
    bool autoStart = false;
    bool autoStop = false;
    bool recording = false;
    bool playing = false;
    bool releaseMode = false;
    bool debugWriting = false;
    bool remoteGuiPortEnabled = false;
    unsigned short remoteGuiPortIndex = 0;
    uint32_t serialNumber = 0;
    uint16_t sensorType = 0;
    bool startRequested = false;
    // The program is ending (a signal asked for it): the system is being
    // switched off, and nothing starts it again.
    bool endRequested = false;
    CSimWnd* screenWindow = nullptr;
    // Held on the data root from the start on; it follows the root when the
    // root changes.
    CDataFolderLock dataRootLock;
};
