/*
 * Fills the device tabs from the configurator's device collection and writes the user's pick into
 * the devices model. The entry vectors run parallel to the dialog's tables: an entry's index is
 * its row id, so both have to grow and be cleared together. A fill clears, adds the "No device"
 * entry, hides F1, adds the devices and finishes with EndDeviceChanges, which selects the current
 * device and sets the keys again. F1 and an accepted row both lead to Choose, which maps the
 * selected row back to its entry.
 */
#include "appframe/ABL_DevicesController.h"

#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RadioProxy.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_SingleControllerApp.h"

#include <algorithm>

namespace ABL {

namespace {

constexpr unsigned short DEVICES_CONTROLLER_TOK_TITLE = 7729;
constexpr unsigned short TOK_NO_DEVICE = 7728;

// Two null entries count as the same, which keeps "No device" to one row; a null and a device
// differ. The method isSameDevice is reached with both pointers set.
bool SameEntry(const DevicesModelC::DeviceProxyPtrT& a, const DevicesModelC::DeviceProxyPtrT& b)
{
    return a && b ? a->isSameDevice(*b) : !a && !b;
}

} // namespace

DevicesControllerC::DevicesControllerC()
{
    SetTitleTok(0, DEVICES_CONTROLLER_TOK_TITLE);
    // The observers are made here but attached in OnInitController, because the lists they watch
    // do not exist before the dialog does.
    for (auto& observer : m_listObservers) {
        observer = std::make_unique<OBS::ObserverC>(&DevicesControllerC::OnListEvent, this);
    }
}

DevicesControllerC::~DevicesControllerC() = default;

bool DevicesControllerC::SetModel(GUI::ModelC* model)
{
    // GetDevicesModel uses an unchecked static_cast, so a model of another class has to be turned
    // away here. Null passes, and removes the model.
    if (model != nullptr && dynamic_cast<DevicesModelC*>(model) == nullptr) {
        return false;
    }
    return ConfigControllerC::SetModel(model);
}

void DevicesControllerC::OnInitController()
{
    m_dialog = new DevicesDialogC;
    for (int list = 0; list < DevicesDialogC::DL_COUNT; ++list) {
        m_listObservers[list]->Attach(m_dialog->GetListCtrlSubject(static_cast<DeviceListT>(list)));
    }
    (void)AddDialog(DIALOG_ID, m_dialog, true); // the controller's only page, added once: never refused
    (void)SetActiveDialog(DIALOG_ID, true); // added just above: never refused
    // The fill is virtual; called after construction, it reaches a derived class's override. It
    // needs m_dialog, set above.
    FillDeviceLists();
}

CCF::ITF::DeviceProxyCollectionC* DevicesControllerC::GetDeviceCollection()
{
    // Each link of this chain may be null; the result is then null and the fills return before
    // clearing anything.
    CCF::CommonConfiguratorC* configurator = CMN::CommonSystemAccessorC::getCommonConfigurator();
    CCF::ITF::CommonInterfControllerC* interfaces =
        configurator != nullptr ? configurator->getCommonInterfaceController() : nullptr;
    return interfaces != nullptr ? interfaces->getDeviceProxyCollection() : nullptr;
}

void DevicesControllerC::FillDeviceLists()
{
    if (GetDevicesModel() == nullptr) {
        return;
    }
    if (GetDevicesModel()->GetDeviceMgntConfig() == DevicesModelC::DMC_GPRS_PHONES) {
        FillGprsDeviceList(true);
        return;
    }
    CCF::ITF::DeviceProxyCollectionC* devices = GetDeviceCollection();
    if (devices == nullptr || m_dialog == nullptr) {
        return;
    }
    for (int list = 0; list < DevicesDialogC::DL_COUNT; ++list) {
        ClearDeviceList(static_cast<DeviceListT>(list));
    }
    // Added before the walk, so it gets row 0 of the others list.
    AddNoDevice();
    UnsetFunctionKeys();
    CCF::ITF::DeviceProxyIteratorC walk(devices);
    for (DeviceProxyPtrT device = walk.first(); device; device = walk.next()) {
        // The radio test comes first, so it decides for a proxy that would pass both casts.
        const DeviceListT list = dynamic_cast<CCF::ITF::RadioProxyC*>(device.get()) != nullptr ? DevicesDialogC::DL_RADIOS
                                 : dynamic_cast<CCF::ITF::PhoneProxyC*>(device.get()) != nullptr
                                     ? DevicesDialogC::DL_PHONES
                                     : DevicesDialogC::DL_OTHERS;
        if (AddDevice(list, device)) {
            SetActiveDeviceList(list);
        }
    }
    EndDeviceChanges();
}

void DevicesControllerC::FillGprsDeviceList(bool)
{
    CCF::ITF::DeviceProxyCollectionC* devices = GetDeviceCollection();
    if (GetDevicesModel() == nullptr || devices == nullptr || m_dialog == nullptr) {
        return;
    }
    // Just the others list is emptied and filled here; the other two keep what they hold.
    ClearDeviceList(DevicesDialogC::DL_OTHERS);
    AddNoDevice();
    UnsetFunctionKeys();
    CCF::ITF::DeviceProxyIteratorC walk(devices);
    for (DeviceProxyPtrT device = walk.first(); device; device = walk.next()) {
        // The phone test has to stay on the left: AddDevice adds a row as a side effect, and the
        // short circuit keeps other devices out.
        if (dynamic_cast<CCF::ITF::PhoneProxyC*>(device.get()) != nullptr &&
            AddDevice(DevicesDialogC::DL_OTHERS, device)) {
            SetActiveDeviceList(DevicesDialogC::DL_OTHERS);
        }
    }
    EndDeviceChanges();
}

void DevicesControllerC::AddNoDevice()
{
    if (AddDevice(DevicesDialogC::DL_OTHERS, DeviceProxyPtrT())) {
        SetActiveDeviceList(DevicesDialogC::DL_OTHERS);
    }
}

// The answer tells whether the device is the model's current one, not whether a row was added; a
// duplicate gets the same answer as its first entry.
bool DevicesControllerC::AddDevice(DeviceListT list, const DeviceProxyPtrT& device)
{
    const bool current = GetDevicesModel() != nullptr && GetDevicesModel()->IsCurrentDevice(device.get());
    std::vector<DeviceProxyPtrT>& entries = m_entries[list];
    if (m_dialog == nullptr ||
        std::any_of(entries.begin(), entries.end(), [&](const DeviceProxyPtrT& e) { return SameEntry(e, device); })) {
        return current;
    }
    // Taken before the push, so the row id equals the new entry's index: with two entries present,
    // the third gets id 2.
    const long row = static_cast<long>(entries.size());
    entries.push_back(device);
    GUI::ListMultiColCtrlC* rows = m_dialog->GetListCtrl(list);
    (void)rows->AddRow(row); // a new id
    StringC name(0, TOK_NO_DEVICE);
    if (device) {
        // Zeroed, so the name reads as empty text if nothing is written to it.
        char16_t text[CCF::ITF::DeviceProxyC::NAME_LENGTH] = {};
        device->getName(text);
        name = StringC(text);
    }
    (void)rows->SetCellStr(row, DevicesDialogC::COL_NAME, name); // the row just added
    (void)rows->SetCellStr(row, DevicesDialogC::COL_TYPE,
                           DevicesModelC::GetDeviceTypeAsString(device.get(), DevicesModelC::WHOLE_TYPE_NAME));
    return current;
}

void DevicesControllerC::ClearDeviceList(DeviceListT list)
{
    // Entries and rows go together, since the next AddDevice numbers its rows from 0 again.
    m_entries[list].clear();
    if (m_dialog != nullptr) {
        m_dialog->GetListCtrl(list)->RemoveAllRows();
    }
}

void DevicesControllerC::SetActiveDeviceList(DeviceListT list)
{
    if (m_dialog != nullptr) {
        (void)m_dialog->SelectPage(list); // one of the dialog's three pages
    }
}

void DevicesControllerC::EndDeviceChanges()
{
    if (m_dialog == nullptr) {
        return;
    }
    for (int list = 0; list < DevicesDialogC::DL_COUNT; ++list) {
        const std::vector<DeviceProxyPtrT>& entries = m_entries[list];
        GUI::ListMultiColCtrlC* rows = m_dialog->GetListCtrl(static_cast<DeviceListT>(list));
        for (std::size_t row = 0; row < entries.size(); ++row) {
            // A null entry counts as current when the model has no device, so "No device" is then
            // the selected row.
            if (GetDevicesModel() != nullptr && GetDevicesModel()->IsCurrentDevice(entries[row].get())) {
                (void)rows->SetSelectedId(static_cast<long>(row)); // a row of the list
            }
        }
        rows->Refresh();
    }
    // Brings back F1, which the fills hid through UnsetFunctionKeys before adding devices.
    UpdateFunctionKeys();
}

void DevicesControllerC::UpdateFunctionKeys()
{
    SetFunctionKey(GUI::FK_F1, FKDef(0, TOK_CONT, GetDevicesModel() != nullptr ? FKDef::FLAG_ENABLED : 0, this));
}

void DevicesControllerC::UnsetFunctionKeys()
{
    HideFunctionKey(GUI::FK_F1);
}

void DevicesControllerC::OnF1Pressed()
{
    Choose();
}

void DevicesControllerC::OnListEvent(unsigned short event, unsigned long)
{
    // Other list events, such as a mere change of selection, leave the model untouched.
    if (event == GUI::ListMultiColCtrlC::EV_ACCEPTED) {
        Choose();
    }
}

void DevicesControllerC::Choose()
{
    DevicesModelC* model = GetDevicesModel();
    if (model == nullptr || m_dialog == nullptr) {
        return;
    }
    // The page index serves as the list number, which holds as long as the dialog adds its pages
    // in the order of DeviceListT.
    const DeviceListT list = static_cast<DeviceListT>(m_dialog->GetActivePage());
    const long row = m_dialog->GetListCtrl(list)->GetSelectedId();
    // Row ids index the entries directly, so an id outside them, as on a list without a selection,
    // ends the choice with the model unchanged.
    if (row < 0 || row >= static_cast<long>(m_entries[list].size())) {
        return;
    }
    // The model and the app's result are set before Close, so whatever closing sets off finds the
    // choice in place. If the close is refused, the model keeps the new device.
    model->SetDevice(m_entries[list][static_cast<std::size_t>(row)]);
    model->Modified(true);
    if (auto* app = dynamic_cast<SingleControllerAppC*>(GetAppBaseHost())) {
        app->SetResult(RESULT_CHOSEN);
    }
    (void)Close(GUI::EC_KEY_CONT, false); // a refused close leaves the screen as it is
}

} // namespace ABL
