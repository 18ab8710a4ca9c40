/*
 * Keeps one process-wide object that listens to the phone status of the interface controller and
 * turns bridge events into desktop messages. The first Instance call creates it and attaches the
 * observer, so no message comes from here before that call; Cleanup ends it. The flags per link
 * run separately: Update leaves them alone, and they change only through SetLinkConnected and
 * ClearLinkConnected.
 */
#include "GBL_BluetoothConnectionState.h"

#include "GBL_Firmware.h"

#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "uikit/GUI_Desktop.h"

namespace GBL {

namespace {

constexpr unsigned long VALUE_CONNECTED = 9;
constexpr unsigned long VALUE_DISCONNECTED = 2;
constexpr unsigned short LINK_UP_TOK = 4789;
constexpr unsigned short LINK_DOWN_TOK = 4788;

BluetoothConnectionStateC* g_bluetoothConnectionStateInstance = nullptr;

} // namespace

BluetoothConnectionStateC* BluetoothConnectionStateC::Instance()
{
    if (g_bluetoothConnectionStateInstance == nullptr) {
        g_bluetoothConnectionStateInstance = new BluetoothConnectionStateC;
    }
    return g_bluetoothConnectionStateInstance;
}

void BluetoothConnectionStateC::Cleanup()
{
    delete g_bluetoothConnectionStateInstance;
    // Back to null, so that a later Instance call builds a new object instead of returning the
    // freed one.
    g_bluetoothConnectionStateInstance = nullptr;
}

BluetoothConnectionStateC::BluetoothConnectionStateC() : m_observer(&BluetoothConnectionStateC::Update, this)
{
    if (QCF::ITF::CorvoInterfControllerC* interf = InterfaceController()) {
        m_observer.AttachHandle(interf->getPhoneSubject());
    }
}

void BluetoothConnectionStateC::SetLinkConnected(unsigned short link)
{
    // Links count from 1 and index the array directly, which leaves slot 0 unused; other numbers
    // are ignored.
    if (link >= 1 && link <= LINK_COUNT) {
        m_connected[link] = true;
    }
}

void BluetoothConnectionStateC::ClearLinkConnected(unsigned short link)
{
    if (link >= 1 && link <= LINK_COUNT) {
        m_connected[link] = false;
    }
}

bool BluetoothConnectionStateC::IsAnyLinkConnected() const
{
    for (unsigned short link = 1; link <= LINK_COUNT; ++link) {
        if (m_connected[link]) {
            return true;
        }
    }
    return false;
}

void BluetoothConnectionStateC::Update(unsigned short event, unsigned long value)
{
    if ((event & BRIDGE_EVENT) == 0) {
        return;
    }
    // Event 0x102 with value 9 gives link 2 and the link-up text with a 2 filled in.
    const unsigned short link = static_cast<unsigned short>(event - BRIDGE_EVENT);
    unsigned short token = 0;
    if (value == VALUE_CONNECTED) {
        m_state = 1;
        token = LINK_UP_TOK;
    } else if (value == VALUE_DISCONNECTED) {
        m_state = 0;
        token = LINK_DOWN_TOK;
    } else {
        return;
    }
    StringC text;
    (void)text.Format(StringC(0, token), link); // a bad text shows as written
    GUI::DesktopC::Instance()->MessageShow(text);
}

} // namespace GBL
