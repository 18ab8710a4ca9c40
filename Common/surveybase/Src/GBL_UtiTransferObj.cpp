/*
 * Copies one antenna record from one memory device to another through the data controller's
 * transfer service. The dialog fills a combo box with the antenna names of the source device and
 * writes the selected name into the model it shares with the application. On F1 the application
 * reads that name back, looks the antenna up in a freshly created list and passes the record on.
 * Only the name travels between the two, so the text shown for an empty list is also recognised by
 * comparing strings. The model has to exist before the dialog, which takes control ids and the
 * preselected name from it.
 */
#include "GBL_UtiTransferObj.h"

#include "GBL_Assert.h"

#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Cdt/CDT_DatController.h"
#include "Cdt/CDT_Transfer.h"
#include "Cdt/CDT_TransferList.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonSystemController.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_MessageDialog.h"

#include <optional>

namespace GBL {

namespace {

constexpr long LINE_OBJECT_OFFSET = 3; // after the framework's two device lines
constexpr double BYTES_PER_KB = 1024.0;

// The data controller's transfer service; null while the firmware does not run.
CDT::TransferC* transferService()
{
    CSC::CommonSystemControllerC* system = CMN::CommonSystemAccessorC::getCommonSystemController();
    CDT::DatControllerC* data = system != nullptr ? system->getDatController() : nullptr;
    return data != nullptr ? data->getTransferObject() : nullptr;
}

// The antennas of `device` in list order; none when the device has no list.
std::vector<CDT::TransferAntennaElementC> antennasOn(CDT::DeviceType device)
{
    CDT::AntennaTransferListC list(transferService());
    // Any result other than RC_OK ends as an empty vector, so a device whose list cannot be
    // created looks to both callers like one without antennas.
    if (list.CreateList(device) != CPI::RC_OK) {
        return {};
    }
    return list.getElements();
}

} // namespace

// ----- the dialog -----

UtiTransferDialogC::UtiTransferDialogC(ABL::UtiTransferModelC* model) : ABL::UtiTransferDialogC(model) {}

// Creates the antenna line on the first call and keeps it, so a later call for another source only
// exchanges the items. Ids count up from 0 in list order; id 0 is therefore either the first
// antenna or the placeholder, and the fallback selection at the end works for both.
void UtiTransferDialogC::FillObjectList(CDT::DeviceType source)
{
    if (m_objects == nullptr) {
        m_objects = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBox);
        m_objects->SetId(GetTransferModel()->GetCtrlId1() + LINE_OBJECT_OFFSET);
        m_objects->SetTextTok(TOK_ANTENNA);
        Expect(AddCtrl(m_objects), __FILE__, __LINE__, "AddCtrl( m_poObjectLine )");
    }
    GUI::ComboBoxCtrlC* box = m_objects->GetComboBoxCtrl();
    box->RemoveAllItems();
    const std::vector<CDT::TransferAntennaElementC> antennas = antennasOn(source);
    long id = 0;
    for (const CDT::TransferAntennaElementC& antenna : antennas) {
        (void)box->AddItemStr(StringC(antenna.getName()), id++); // ids distinct
    }
    if (antennas.empty()) {
        (void)box->AddItemTok(TOK_NO_ANTENNA, 0, 0); // the only item
    }
    if (!box->SetSelectedStr(GetTransferModel()->GetObjName())) {
        (void)box->SetSelectedId(0); // the first one when the stored name is not there
    }
}

void UtiTransferDialogC::UpdateData()
{
    // The base class stores its own lines first. Until FillObjectList has created the antenna
    // line, the object name in the model stays as it was.
    ABL::UtiTransferDialogC::UpdateData();
    if (m_objects != nullptr) {
        GetTransferModel()->SetObjName(m_objects->GetComboBoxCtrl()->GetSelectedStr());
    }
}

// ----- the application -----

UtiTransferAntennaAppC::UtiTransferAntennaAppC()
{
    SetType(APPLICATION_TYPE);
    SetFunctionKey(GUI::FK_F1, FKDef(0, TOK_TRANSFER_KEY));
}

void UtiTransferAntennaAppC::OnInitApplication()
{
    auto* model = new ABL::UtiTransferModelC;
    model->SetObjType(ABL::UtiTransferModelC::OBJ_TYPE_ANTENNA);
    // With 0 as the base id, the antenna line of the dialog gets the id 0 + 3 = 3.
    model->SetCtrlId1(0);
    model->LoadConfig();
    Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )");
    // The dialog receives the same model that was set on the application; that is how a name
    // written by its UpdateData reaches OnF1Pressed.
    Expect(AddDialog(DIALOG_TRANSFER, new UtiTransferDialogC(model)), __FILE__, __LINE__,
           "AddDialog( 0, poDialog )");
    Expect(SetActiveDialog(DIALOG_TRANSFER, false), __FILE__, __LINE__, "SetActiveDialog( 0 )");
}

UtiTransferDialogC* UtiTransferAntennaAppC::GetTransferDialog() const
{
    // Gives null when no dialog is registered under this id or when it is of another type.
    return dynamic_cast<UtiTransferDialogC*>(GetDialog(DIALOG_TRANSFER));
}

void UtiTransferAntennaAppC::OnF1Pressed()
{
    ABL::UtiTransferModelC* model = GetTransferModel();
    if (model == nullptr || GetActiveDialog() == nullptr) {
        return;
    }
    // Brings the controls' present contents into the model; without this call the name read below
    // would be the one of the previous update.
    GetActiveDialog()->UpdateData();
    const StringC name = model->GetObjName();
    const StringC typeName = model->GetObjTypeName();
    if (name.Compare(StringC(0, UtiTransferDialogC::TOK_NO_ANTENNA), true) == 0) {
        // Only these two source devices have a message of their own; for another source F1 returns
        // without one.
        switch (model->GetDeviceFrom()) {
        case CDT::DEVICE_CF_CARD:
            (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NOTHING_ON_CARD, 0, {typeName, typeName, model->GetDirName()}));
            break;
        case CDT::DEVICE_RAM_DISK:
            (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NOTHING_IN_SYSTEM, 0, typeName)); // an information
            break;
        default:
            break;
        }
        return;
    }
    // The element is copied out of the list because the vector returned by antennasOn lives only
    // as long as the loop; a pointer to one of its elements would dangle afterwards.
    std::optional<CDT::TransferAntennaElementC> chosen;
    for (const CDT::TransferAntennaElementC& antenna : antennasOn(model->GetDeviceFrom())) {
        if (StringC(antenna.getName()).Compare(name, false) == 0) {
            chosen = antenna;
            break;
        }
    }
    // An antenna that left the source since the list was filled is not
    // copied: an empty record would take its place at the destination.
    if (!Expect(chosen.has_value(), __FILE__, __LINE__, "NULL != poElement")) {
        return;
    }
    // The first attempt never overwrites. Settings are saved and the screen closed only after a
    // successful copy, so after a refusal the user can choose another antenna or device and press
    // F1 again.
    if (transfer(*chosen, false)) {
        GetActiveDialog()->ShowMsgTok(TOK_TRANSFERRED);
        Expect(model->SaveConfig(), __FILE__, __LINE__, "poModel->SaveConfig()");
        (void)Close(RESULT_TRANSFERRED, false); // refused only when closed already
    }
}

// Calls itself at most once: when the destination already has the antenna and the user answers
// yes, the second call runs with overwrite set. Should that call report RC_TRANSFER_EXISTS again,
// the test on overwrite ends it with false instead of asking a second time.
bool UtiTransferAntennaAppC::transfer(const CDT::TransferAntennaElementC& antenna, bool overwrite)
{
    ABL::UtiTransferModelC* model = GetTransferModel();
    CDT::TransferC* service = transferService();
    if (!Expect(service != nullptr, __FILE__, __LINE__, "NULL != poTransfer")) {
        return false;
    }
    const StringC typeName = model->GetObjTypeName();
    const StringC destination = ABL::UtiTransferModelC::GetDeviceName(model->GetDeviceTo());
    const long rc = service->transferAntennaElement(antenna, model->GetDeviceTo(), overwrite);
    switch (rc) {
    case CPI::RC_OK:
        return true;
    case CPI::RC_NOTOK:
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_SAME_DEVICE, 0, {typeName, antenna.getName(), typeName}));
        return false;
    case CDT::TransferC::RC_TRANSFER_EXISTS:
        if (!overwrite && ABL::ShowMessage(ABL::MsgDefC(MSG_OVERWRITE, 0,
                                                        {typeName, antenna.getName(), destination, typeName})) ==
                              GUI::MessageDialogC::MBR_YES) {
            return transfer(antenna, true);
        }
        return false;
    case CDT::TransferC::RC_TRANSFER_NO_SPACE: {
        // Both sizes go into the message as kilobytes with a fraction: 1536 bytes divided by
        // 1024.0 is passed on as 1.5.
        unsigned long freeBytes = 0;
        BSS::HAL::MemDeviceControllerC* memory = service->getMemDeviceController();
        if (memory == nullptr || memory->getAvailableSpace(model->GetMDTToDeivce(), &freeBytes) != CPI::RC_OK) {
            freeBytes = 0; // shown as none
        }
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NO_SPACE, 0,
                                            {destination, typeName, typeName, antenna.getSize() / BYTES_PER_KB,
                                             destination, freeBytes / BYTES_PER_KB}));
        return false;
    }
    default:
        // Any other refusal (the destination's list cannot be written, its
        // free space cannot be read) is said too: the user would otherwise
        // take the open screen for a transfer still to be done.
        UTL::LogManagementC::Log(__FILE__, __LINE__, UTL::LogManagementC::LEVEL_ASSERT,
                                 "Antenna transfer refused: result 0x%lx\n", static_cast<unsigned long>(rc));
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NOT_TRANSFERRED, 0, {typeName, antenna.getName(), destination}));
        return false;
    }
}

} // namespace GBL
