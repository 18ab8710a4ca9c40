/*
 * Sorts the receiver's devices onto the tabs of the device list. FillDeviceLists clears the tabs
 * and asks Classify for each device's place, or leaves a GPRS phone list to FillGprsDeviceList,
 * which uses the others tab alone. Both put the "no device" entry in first and finish with
 * EndDeviceChanges. SHIFT+F4 sets m_gprsFilter and fills the phone list again.
 */
#include "GBL_DevicesController.h"

#include "GBL_PortCheck.h"

#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "uikit/GUI_Services.h"

namespace GBL {

ABL::DevicesControllerC::DeviceListT GPSDevicesControllerC::Classify(const DeviceProxyPtrT& device) const
{
    // A check of its own for each device: a kind of device the check does
    // not rate keeps the fit it starts with instead of the last device's.
    PortCheckC check;
    check.SetVisitorDevice(device);
    switch (check.CheckDeviceKind(GetDevicesModel()->GetDeviceMgntConfig())) {
    case ABL::CommonPortCheckC::FIT_RADIO: return ABL::DevicesDialogC::DL_RADIOS;
    case ABL::CommonPortCheckC::FIT_PHONE: return ABL::DevicesDialogC::DL_PHONES;
    case ABL::CommonPortCheckC::FIT_SUITS: return ABL::DevicesDialogC::DL_OTHERS;
    // DL_COUNT is the bound of the tab loop and not a tab, so callers must test for it before
    // adding the device.
    default: return ABL::DevicesDialogC::DL_COUNT;
    }
}

CCF::ITF::DeviceProxyCollectionC* GPSDevicesControllerC::ReceiverDevices()
{
    QCF::CorvoConfiguratorC* configurator = QCF::CorvoConfigBaseC::getCorvoConfigurator();
    return configurator != nullptr ? configurator->getCorvoInterfController()->getDeviceProxyCollection() : nullptr;
}

void GPSDevicesControllerC::AddNoDevice()
{
    // An empty proxy pointer stands for the "no device" entry.
    if (AddDevice(ABL::DevicesDialogC::DL_OTHERS, DeviceProxyPtrT())) {
        SetActiveDeviceList(ABL::DevicesDialogC::DL_OTHERS);
    }
}

void GPSDevicesControllerC::FillDeviceLists()
{
    if (GetDevicesModel() == nullptr) {
        return;
    }
    if (GetDevicesModel()->GetDeviceMgntConfig() == ABL::DevicesModelC::DMC_GPRS_PHONES) {
        FillGprsDeviceList(true);
        return;
    }
    CCF::ITF::DeviceProxyCollectionC* devices = ReceiverDevices();
    if (devices == nullptr || GetDevicesDialog() == nullptr) {
        return;
    }
    for (int list = 0; list < ABL::DevicesDialogC::DL_COUNT; ++list) {
        ClearDeviceList(static_cast<DeviceListT>(list));
    }
    AddNoDevice();
    UnsetFunctionKeys();
    CCF::ITF::DeviceProxyIteratorC walk(devices);
    for (DeviceProxyPtrT device = walk.first(); device; device = walk.next()) {
        const DeviceListT list = Classify(device);
        // The last device added has the last word on the active tab: after a radio and then a
        // phone, the final call names the phones tab.
        if (list != ABL::DevicesDialogC::DL_COUNT && AddDevice(list, device)) {
            SetActiveDeviceList(list);
        }
    }
    EndDeviceChanges();
}

void GPSDevicesControllerC::FillGprsDeviceList(bool takeFilter)
{
    CCF::ITF::DeviceProxyCollectionC* devices = ReceiverDevices();
    if (GetDevicesModel() == nullptr || devices == nullptr || GetDevicesDialog() == nullptr) {
        return;
    }
    // Taken only when the list is opened. After SHIFT+F4 the model's phone would otherwise
    // overrule the user's choice; a device that is no phone leaves the filter as it is.
    if (takeFilter) {
        if (auto* phone = dynamic_cast<CCF::ITF::PhoneProxyC*>(GetDevicesModel()->GetDevice().get())) {
            m_gprsFilter = phone->getGprsCmdValidity();
        }
    }
    ClearDeviceList(ABL::DevicesDialogC::DL_OTHERS);
    {
        GUI::BeginEndDrawC holdRepaint;
        GetDevicesDialog()->GetListPage(ABL::DevicesDialogC::DL_OTHERS)
            ->SetTitleTok(m_gprsFilter ? TOK_FILTERED : TOK_UNFILTERED);
        AddNoDevice();
        UnsetFunctionKeys();
        CCF::ITF::DeviceProxyIteratorC walk(devices);
        for (DeviceProxyPtrT device = walk.first(); device; device = walk.next()) {
            auto* phone = dynamic_cast<CCF::ITF::PhoneProxyC*>(device.get());
            // A phone must pass the port check too. One with invalid GPRS commands is skipped
            // while the filter is on and listed while it is off.
            if (phone == nullptr || Classify(device) != ABL::DevicesDialogC::DL_PHONES ||
                (m_gprsFilter && !phone->getGprsCmdValidity())) {
                continue;
            }
            if (AddDevice(ABL::DevicesDialogC::DL_OTHERS, device)) {
                SetActiveDeviceList(ABL::DevicesDialogC::DL_OTHERS);
            }
        }
        EndDeviceChanges();
    }
}

void GPSDevicesControllerC::UpdateFunctionKeys()
{
    if (GetDevicesModel() != nullptr &&
        GetDevicesModel()->GetDeviceMgntConfig() == ABL::DevicesModelC::DMC_GPRS_PHONES) {
        // The label names what the key does next, so it is the opposite of the present state.
        // OnSHF4Pressed reads it back, and the two must stay in step.
        SetFunctionKey(GUI::FK_SHF4, FKDef(0, m_gprsFilter ? TOK_SHOW_ALL : TOK_FILTER));
    }
    ABL::DevicesControllerC::UpdateFunctionKeys();
}

void GPSDevicesControllerC::OnSHF4Pressed()
{
    const FKDef* key = GetFunctionKey(GUI::FK_SHF4);
    // With "show all" on the key the filter goes off; with any other label, or no key at all, it
    // goes on.
    m_gprsFilter = key == nullptr || key->usTok != TOK_SHOW_ALL;
    FillGprsDeviceList(false);
}

} // namespace GBL
