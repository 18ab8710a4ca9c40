#include "GBL_BluetoothDevicesController.h"

#include "appframe/ABL_ConfigModel.h"

namespace GBL {

namespace {

// The list's event for ENTER on a row: it chooses as F1 does.
constexpr unsigned short LIST_EVENT_ENTER = 2;

} // namespace

BluetoothDevicesControllerC::BluetoothDevicesControllerC()
    : m_listObserver(&BluetoothDevicesControllerC::OnListEvent, this)
{
    (void)SetModel(new ABL::ConfigModelC); // a plain model is always taken
    SetFunctionKey(GUI::FK_F1, FKDef(0, TOK_CONT, FKDef::FLAG_ENABLED, this));
    ActivateFunctionKeys();
}

BluetoothDevicesControllerC::~BluetoothDevicesControllerC()
{
    if (m_poDialog != nullptr) {
        (void)DestroyDialog(eBluetoothDevicesDialog); // takes it out; the controller keeps it
        delete m_poDialog;
    }
}

void BluetoothDevicesControllerC::OnInitController()
{
    m_poDialog = new BluetoothDevicesDialogC;
    (void)AddDialog(eBluetoothDevicesDialog, m_poDialog, false); // a new id: the controller's only dialog
    (void)SetActiveDialog(eBluetoothDevicesDialog);               // the dialog just added
    m_listObserver.Attach(m_poDialog->GetListCtrl()->GetSubject());
}

void BluetoothDevicesControllerC::OnF1Pressed()
{
    if (m_poTarget != nullptr && m_poDialog != nullptr) {
        *m_poTarget = static_cast<short>(m_poDialog->GetListCtrl()->GetSelectedId());
    }
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

void BluetoothDevicesControllerC::OnListEvent(unsigned short event, unsigned long)
{
    if (event == LIST_EVENT_ENTER) {
        OnF1Pressed();
    }
}

} // namespace GBL
