#pragma once
// The Bluetooth links of the process: a message on the desktop when a
// bridge link comes up or goes down, and a connected flag per link (1 to 4)
// that the status icon bar keeps. The application task creates the one
// instance when it starts and frees it when it ends.
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"

#include <array>

namespace GBL {

class BluetoothConnectionStateC : public OBS::CommandC {
public:
    static constexpr unsigned short BRIDGE_EVENT = 0x100;
    static constexpr unsigned short LINK_COUNT = 4;

    static BluetoothConnectionStateC* Instance();
    static void Cleanup();

    void SetLinkConnected(unsigned short link);
    void ClearLinkConnected(unsigned short link);
    bool IsAnyLinkConnected() const;

    // Phone status of the interface controller: only bridge events (bit
    // 0x100, link = event - 0x100) count; 9 connected, 2 disconnected.
    void Update(unsigned short event, unsigned long value);

private:
    BluetoothConnectionStateC();
    ~BluetoothConnectionStateC() override = default;

    OBS::ObserverC m_observer;
    // 1 after a link came up, 0 after one went down.
    unsigned char m_state = 0;
    std::array<bool, LINK_COUNT + 1> m_connected{};
};

} // namespace GBL
