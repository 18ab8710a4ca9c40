#pragma once
// A sub-page that an interfaces page opens for the device on a port: a
// device visitor whose visits make at most one dialog or controller by the
// device's kind. The page it made is held until it runs in a slot of the
// page that opens it, and deleted when it never does. Terminals and plain
// connect devices get no page.
#include "Ccf/CCF_ConfigBase.h"
#include "Qcf/Qcf_Dev/QCF_ITF_CorvoDeviceProxyVisitor.h"

namespace GUI {
class BaseDialogC;
class ControllerC;
} // namespace GUI

namespace GBL {

class DeviceSubPageC : public QCF::ITF::CorvoDeviceProxyVisitorC {
public:
    ~DeviceSubPageC() override;
    DeviceSubPageC(const DeviceSubPageC&) = delete;
    DeviceSubPageC& operator=(const DeviceSubPageC&) = delete;

    bool HasPage() const { return m_dialog != nullptr || m_controller != nullptr; }
    // Runs the page as `owner`'s sub-page `slot`, a controller whose model
    // is a configuration model over `set`; false (logged) when the owner
    // refuses it or there is none. The owner's keys are off the bar while
    // the page is shown.
    [[nodiscard]] bool OpenIn(GUI::ControllerC& owner, long slot, const CCF::ConfigSetProxyPtrT& set);

    void visitHazel(CCF::ITF::HazelProxyC* proxy) override;
    void visitCDDevice(CCF::ITF::CDDevProxyC* proxy) override;
    void visitConnectDevice(CCF::ITF::CnnctDevProxyC* proxy) override;

protected:
    // The texts an activation refused is logged with, by the slot's name.
    DeviceSubPageC(const char* activateDialog, const char* activateController);

    // The page made by a visit, with the text its refused addition is
    // logged with.
    void Dialog(GUI::BaseDialogC* dialog, const char* addExpression);
    void Controller(GUI::ControllerC* controller, const char* addExpression);

private:
    const char* m_activateDialog;
    const char* m_activateController;
    GUI::BaseDialogC* m_dialog = nullptr;
    GUI::ControllerC* m_controller = nullptr;
    const char* m_addExpression = "";
};

} // namespace GBL
