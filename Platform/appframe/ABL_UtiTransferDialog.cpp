#include "appframe/ABL_UtiTransferDialog.h"

#include "uikit/GUI_EditCtrl.h"

namespace ABL {

namespace {

// A line of the devices a transfer offers, the item id the device's number.
GUI::ComboLineCtrlC* newDeviceLine(long id, const char16_t* label)
{
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBox);
    line->SetId(id);
    line->GetTextCtrl()->SetTextStr(label);
    for (const CDT::DeviceType device : UtiTransferModelC::DEVICES) {
        (void)line->GetComboBoxCtrl()->AddItemStr(UtiTransferModelC::GetDeviceName(device), device); // ids distinct
    }
    return line;
}

CDT::DeviceType chosenDevice(const GUI::ComboLineCtrlC* line, CDT::DeviceType otherwise)
{
    const long id = line->GetComboBoxCtrl()->GetSelectedId();
    return id >= 0 ? static_cast<CDT::DeviceType>(id) : otherwise;
}

} // namespace

UtiTransferDialogC::UtiTransferDialogC(UtiTransferModelC* model)
    : m_model(model),
      m_from(newDeviceLine(model->GetCtrlId1() + 1, u"From device")),
      m_to(newDeviceLine(model->GetCtrlId1() + 2, u"To device")),
      m_fromObserver(&UtiTransferDialogC::OnFromChanged, this)
{
    (void)AddCtrl(m_from); // new lines of distinct ids
    (void)AddCtrl(m_to);
    m_fromObserver.Attach(m_from->GetComboBoxCtrl()->GetSubject());
}

UtiTransferDialogC::~UtiTransferDialogC() { m_fromObserver.Detach(); }

void UtiTransferDialogC::OnInitDialog()
{
    // Chosen here, the lines tell no change: the list is filled once below.
    (void)m_from->GetComboBoxCtrl()->SetSelectedId(m_model->GetDeviceFrom()); // a device of the list
    (void)m_to->GetComboBoxCtrl()->SetSelectedId(m_model->GetDeviceTo());
    FillObjectList(m_model->GetDeviceFrom());
}

void UtiTransferDialogC::UpdateData()
{
    m_model->SetDeviceFrom(chosenDevice(m_from, m_model->GetDeviceFrom()));
    m_model->SetDeviceTo(chosenDevice(m_to, m_model->GetDeviceTo()));
}

void UtiTransferDialogC::OnFromChanged(unsigned short event, unsigned long)
{
    if (event != GUI::ComboBoxCtrlC::EV_SELECTED) {
        return;
    }
    m_model->SetDeviceFrom(chosenDevice(m_from, m_model->GetDeviceFrom()));
    FillObjectList(m_model->GetDeviceFrom());
}

} // namespace ABL
