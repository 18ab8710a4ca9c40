#pragma once
// The window that shows the controller's 320x240 screen. Its user messages
// are Qt events of type QEvent::User + offset with these meanings:
// +4 start the firmware, +5 the OFF key, +6 the system has been switched off
// (the program quits when started with AUTOSTOP). While the system runs
// every other event is offered to the toolkit first.
#include "uikit/GUI_SimWindow.h"

#include <QWidget>

class CSimWnd : public QWidget, public GUI::SimWindowI {
    Q_OBJECT
public:
    static constexpr int CONTROL_ID = 1001;

    explicit CSimWnd(QWidget* parent);
    // Empties the application framework's factory containers.
    ~CSimWnd() override;

    // From any thread.
    void postUserMessage(unsigned offset) override;
    void screenChanged() override;
    void beep() override;
    // Shows a failed firmware start over the screen window, if there still
    // is one when the UI thread gets to it.
    static void reportFirmwareFailure(const QString& reason);

    // Handles a user message at once (the host's own, synchronous sends).
    void sendUserMessage(unsigned offset);
    // Starts the firmware and shows why when it cannot start; nothing once
    // the program is ending.
    void startFirmware();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
