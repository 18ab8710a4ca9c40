#pragma once
// The device list: the devices of the configurator's device list on three
// tabs (radios, phones, other devices, ABL_DevicesDialog.h) over a devices
// model (ABL_DevicesModel.h), from which the user picks the device for a
// port. The system's variant decides which device goes on which list for
// the model's device kind; the framework lists them by their class.
//
// Decisions of this stand-in:
// - The screen makes its dialog when it first opens and then fills the
//   lists (FillDeviceLists). It has no model of its own: without one the
//   lists stay empty and nothing can be chosen. SetModel takes only a
//   DevicesModelC (or null).
// - The framework's FillDeviceLists: for device kind 8 it runs
//   FillGprsDeviceList(true); otherwise it empties the lists, puts the entry
//   "No device" on the others list, then every device of the device list:
//   radios on the radios list, phones on the phones list, the rest on the
//   others list. The framework's FillGprsDeviceList puts "No device" and
//   every phone on the others list (a filter is the variant's). Both end
//   with EndDeviceChanges; without a configurator, its interface controller
//   or a model they do nothing.
// - AddDevice(list, device) adds a row (null: "No device") and answers
//   whether it is the model's device; a device already on that list is not
//   added again (the answer is the same). The list that holds the model's
//   device is the one to show (SetActiveDeviceList), the others list when
//   the model has none.
// - EndDeviceChanges selects the model's device on each list that holds
//   it, repaints and runs UpdateFunctionKeys. The framework's keys: F1 CONT
//   (enabled while there is a model; on an empty list it does nothing);
//   UnsetFunctionKeys hides it.
// - A choice (F1, or ENTER on a row) puts the selected entry's device into
//   the model (null for "No device"), marks the model modified and closes
//   the screen with code 1; an ABL::SingleControllerAppC around it then
//   tells its observers result 1. ESC closes without a choice (result 0).
#include "appframe/ABL_ConfigController.h"
#include "appframe/ABL_DevicesDialog.h"
#include "appframe/ABL_DevicesModel.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"

#include <array>
#include <memory>
#include <vector>

namespace ABL {

class DevicesControllerC : public OBS::CommandC, public ConfigControllerC {
public:
    using DeviceListT = DevicesDialogC::DeviceListT;
    using DeviceProxyPtrT = DevicesModelC::DeviceProxyPtrT;
    // The id the device list is made by (ControllerFactoryContainerC).
    static constexpr long CONTROLLER_ID = 109;
    static constexpr long DIALOG_ID = 1;
    static constexpr unsigned long RESULT_CHOSEN = 1;

    DevicesControllerC();
    ~DevicesControllerC() override;

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    DevicesModelC* GetDevicesModel() const { return static_cast<DevicesModelC*>(GetModel()); }
    DevicesDialogC* GetDevicesDialog() const { return m_dialog; }

    void OnF1Pressed() override;

protected:
    virtual void FillDeviceLists();
    virtual void UpdateFunctionKeys();
    virtual void UnsetFunctionKeys();
    virtual void FillGprsDeviceList(bool takeFilter);

    [[nodiscard]] bool AddDevice(DeviceListT list, const DeviceProxyPtrT& device);
    void ClearDeviceList(DeviceListT list);
    void SetActiveDeviceList(DeviceListT list);
    void EndDeviceChanges();
    // The device list of the running configurator; null without one.
    static CCF::ITF::DeviceProxyCollectionC* GetDeviceCollection();

    void OnInitController() override;

private:
    void OnListEvent(unsigned short event, unsigned long row);
    void Choose();
    // Adds "No device" to the others list and shows that list when it is
    // the model's.
    void AddNoDevice();

    DevicesDialogC* m_dialog = nullptr;
    std::array<std::vector<DeviceProxyPtrT>, DevicesDialogC::DL_COUNT> m_entries;
    std::array<std::unique_ptr<OBS::ObserverC>, DevicesDialogC::DL_COUNT> m_listObservers;
};

} // namespace ABL
