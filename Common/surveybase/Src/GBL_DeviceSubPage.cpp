/*
 * Keeps the one dialog or controller that a device visit made until a page takes it. A visit
 * stores it through Dialog or Controller, OpenIn adds it to the owner's slot and activates it, and
 * the destructor deletes what no owner took.
 */
#include "GBL_DeviceSubPage.h"

#include "GBL_Assert.h"

#include "appframe/ABL_ConfigModel.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"

namespace GBL {

DeviceSubPageC::DeviceSubPageC(const char* activateDialog, const char* activateController)
    : m_activateDialog(activateDialog), m_activateController(activateController)
{
}

DeviceSubPageC::~DeviceSubPageC()
{
    // After a successful addition the pointer is null, so the delete does nothing and the owner
    // alone frees the page.
    delete m_dialog;
    delete m_controller;
}

bool DeviceSubPageC::OpenIn(GUI::ControllerC& owner, long slot, const CCF::ConfigSetProxyPtrT& set)
{
    if (m_dialog != nullptr) {
        // A refused dialog stays in m_dialog for the destructor; once added it is the owner's,
        // even if the activation below fails.
        if (!Expect(owner.AddDialog(slot, m_dialog, true), __FILE__, __LINE__, m_addExpression)) {
            return false;
        }
        m_dialog = nullptr; // the owner's now
        return Expect(owner.SetActiveDialog(slot, true, GUI::ParentKeysT::Hidden), __FILE__, __LINE__,
                      m_activateDialog);
    }
    if (m_controller != nullptr) {
        // A controller with no model, or with one of another kind, is opened without the set.
        if (auto* model = dynamic_cast<ABL::ConfigModelC*>(m_controller->GetModel())) {
            model->SetConfigSetProxy(set);
        }
        if (!Expect(owner.AddController(slot, m_controller, false), __FILE__, __LINE__, m_addExpression)) {
            return false;
        }
        m_controller = nullptr; // the owner's now
        return Expect(owner.SetActiveController(slot, true, GUI::ParentKeysT::Hidden), __FILE__, __LINE__,
                      m_activateController);
    }
    return false;
}

void DeviceSubPageC::Dialog(GUI::BaseDialogC* dialog, const char* addExpression)
{
    m_dialog = dialog;
    m_addExpression = addExpression;
}

void DeviceSubPageC::Controller(GUI::ControllerC* controller, const char* addExpression)
{
    m_controller = controller;
    m_addExpression = addExpression;
}

void DeviceSubPageC::visitHazel(CCF::ITF::HazelProxyC*) {}
void DeviceSubPageC::visitCDDevice(CCF::ITF::CDDevProxyC*) {}
void DeviceSubPageC::visitConnectDevice(CCF::ITF::CnnctDevProxyC*) {}

} // namespace GBL
