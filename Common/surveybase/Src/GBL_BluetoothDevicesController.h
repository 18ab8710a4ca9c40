#pragma once
// Controller 117: the devices a Bluetooth bridge search found, from which
// the user picks the remote bridge. F1 (or ENTER on a row) writes the chosen
// row through the selection target and closes the screen with code 1; the
// one who opened it reads the row when its application closes.
#include "GBL_BluetoothDevicesDialog.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"

namespace GBL {

class BluetoothDevicesControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    enum DialogT : long { eBluetoothDevicesDialog = 0 };
    static constexpr long ID = 117;
    static constexpr unsigned short TOK_CONT = 4349;

    BluetoothDevicesControllerC();
    // The dialog is added without handing it over: the controller frees it.
    ~BluetoothDevicesControllerC() override;

    // Where the chosen row goes, null for nowhere; whoever sets it sets it
    // back to null before the row goes, should the screen outlive it.
    virtual void SetSelectionTarget(short* row) { m_poTarget = row; }
    // The list, null until the screen first shows.
    GUI::ListMultiColCtrlC* GetListCtrl() const { return m_poDialog != nullptr ? m_poDialog->GetListCtrl() : nullptr; }

    void OnInitController() override;
    void OnF1Pressed() override;

private:
    void OnListEvent(unsigned short event, unsigned long param);

    OBS::ObserverC m_listObserver;
    BluetoothDevicesDialogC* m_poDialog = nullptr;
    short* m_poTarget = nullptr;
};

} // namespace GBL
