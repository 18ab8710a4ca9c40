/*
 * Runs a tree of containers in which showing and hiding travel down the ids marked active, from
 * parent to child. A close hides the node's own chain first, then climbs through the parent's
 * handler, which may close that parent in turn. These paths share the active ids, m_shown and
 * m_closed; the two flags change before the show and close hooks run, so nested calls see the new
 * state. Children destroyed by id leave their map at once while any deletion is queued, so
 * pointers on the call stack stay valid.
 */
#include "uikit/GUI_AppBase.h"

#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_PresentationLoop.h"

namespace GUI {

AppBaseC::~AppBaseC()
{
    // Deletion is immediate here. The parent link is cut first, so a child's destructor finds no
    // parent to call back into while the map is being walked.
    for (auto& [id, controller] : m_controllers) {
        controller->m_parent = nullptr;
        delete controller;
    }
    for (auto& [id, slot] : m_dialogs) {
        slot.dialog->Deactivate();
        slot.dialog->m_owner = nullptr;
        if (slot.autoDelete) {
            delete slot.dialog;
        }
    }
}

ControllerC* AppBaseC::GetActiveController() const
{
    return GetController(m_activeController);
}

bool AppBaseC::AddController(long id, ControllerC* controller, bool show)
{
    // The parent check keeps a controller in one map only, so it is deleted once. A container
    // added to itself would make the climbs along m_parent endless.
    if (controller == nullptr || m_controllers.count(id) != 0 || controller->m_parent != nullptr ||
        controller == this) {
        return false;
    }
    m_controllers[id] = controller;
    controller->m_parent = this;
    controller->m_idInParent = id;
    return !show || SetActiveController(id, true);
}

bool AppBaseC::SetActiveController(long id, bool show, ParentKeysT parentKeys)
{
    ControllerC* controller = GetController(id);
    if (controller == nullptr) {
        return false;
    }
    if (m_activeController != id) {
        // The previous child is found through m_activeController, so it must be hidden before the
        // id changes. The active dialog keeps its id and comes back through ShowChain once no
        // controller is active.
        if (ControllerC* previous = GetActiveController()) {
            previous->HideChain();
        }
        if (BaseDialogC* dialog = GetActiveDialog()) {
            dialog->Deactivate();
        }
        m_activeController = id;
    }
    m_activeControllerKeys = parentKeys;
    ApplyParentKeys();
    controller->m_closed = false;
    if (show && m_shown) {
        controller->ShowChain();
    }
    DesktopC::Instance()->UpdateFunctionKeys();
    return true;
}

ControllerC* AppBaseC::GetController(long id) const
{
    // An active id of -1 means none and gives null here, which holds only while no child is
    // registered under -1.
    const auto found = m_controllers.find(id);
    return found != m_controllers.end() ? found->second : nullptr;
}

bool AppBaseC::DestroyController(long id)
{
    const auto found = m_controllers.find(id);
    if (found == m_controllers.end()) {
        return false;
    }
    ControllerC* controller = found->second;
    // Taken out before anything else runs, so a second DestroyController for this id answers false
    // and the delete is queued only once.
    m_controllers.erase(found);
    if (m_activeController == id) {
        LeaveActiveController();
    }
    controller->HideChain();
    controller->m_parent = nullptr;
    PresentationLoopC::DeleteLater([controller] { delete controller; });
    DesktopC::Instance()->UpdateFunctionKeys();
    return true;
}

bool AppBaseC::AddDialog(long id, BaseDialogC* dialog, bool autoDelete)
{
    if (dialog == nullptr || m_dialogs.count(id) != 0 || dialog->m_owner != nullptr) {
        return false;
    }
    dialog->SetId(id);
    dialog->m_owner = this;
    m_dialogs[id] = {dialog, autoDelete};
    return true;
}

bool AppBaseC::SetActiveDialog(long id, bool show, ParentKeysT parentKeys)
{
    BaseDialogC* dialog = GetDialog(id);
    if (dialog == nullptr) {
        return false;
    }
    if (m_activeDialog != id) {
        if (BaseDialogC* previous = GetActiveDialog()) {
            previous->Deactivate();
        }
        m_activeDialog = id;
    }
    m_activeDialogKeys = parentKeys;
    ApplyParentKeys();
    // An active controller covers the dialog, which is then only marked: with controller 4 active,
    // SetActiveDialog(7) answers true, but 7 appears only when ShowChain runs after 4 has gone.
    if (show && m_shown && GetActiveController() == nullptr) {
        dialog->Activate();
    }
    DesktopC::Instance()->Invalidate();
    return true;
}

BaseDialogC* AppBaseC::GetDialog(long id) const
{
    const auto found = m_dialogs.find(id);
    return found != m_dialogs.end() ? found->second.dialog : nullptr;
}

BaseDialogC* AppBaseC::GetActiveDialog() const
{
    return GetDialog(m_activeDialog);
}

void AppBaseC::Dispose(DialogSlotT slot)
{
    slot.dialog->Deactivate();
    slot.dialog->m_owner = nullptr;
    if (slot.autoDelete) {
        BaseDialogC* dialog = slot.dialog;
        PresentationLoopC::DeleteLater([dialog] { delete dialog; });
    }
}

bool AppBaseC::DestroyDialog(long id)
{
    const auto found = m_dialogs.find(id);
    if (found == m_dialogs.end()) {
        return false;
    }
    // Copied because erase ends the life of the map entry that Dispose needs.
    const DialogSlotT slot = found->second;
    m_dialogs.erase(found);
    if (m_activeDialog == id) {
        LeaveActiveDialog();
    }
    Dispose(slot);
    DesktopC::Instance()->UpdateFunctionKeys();
    return true;
}

ApplicationC* AppBaseC::GetAppBaseHost()
{
    AppBaseC* node = this;
    while (node->m_parent != nullptr) {
        node = node->m_parent;
    }
    return dynamic_cast<ApplicationC*>(node);
}

bool AppBaseC::IsShown() const
{
    return m_shown;
}

void AppBaseC::ShowChain()
{
    if (!m_shown) {
        // Set before the hooks, so a child that a hook activates with show true appears at once,
        // and a nested ShowChain does not run the hooks again.
        m_shown = true;
        m_closed = false;
        if (!m_initDone) {
            m_initDone = true;
            OnFirstShow();
        }
        OnEachShow();
    }
    if (!m_shown) {
        return; // a hook closed this container
    }
    // Looked up after the hooks, which may have activated children. A container already shown
    // comes straight here without another OnEachShow.
    if (ControllerC* controller = GetActiveController()) {
        controller->ShowChain();
    } else if (BaseDialogC* dialog = GetActiveDialog()) {
        dialog->Activate();
    }
    DesktopC::Instance()->UpdateFunctionKeys();
}

void AppBaseC::HideChain()
{
    if (!m_shown) {
        return;
    }
    m_shown = false;
    if (ControllerC* controller = GetActiveController()) {
        controller->HideChain();
    }
    if (BaseDialogC* dialog = GetActiveDialog()) {
        dialog->Deactivate();
    }
    DesktopC::Instance()->UpdateFunctionKeys();
}

AppBaseC* AppBaseC::ShownLeaf()
{
    AppBaseC* node = this;
    for (ControllerC* child = node->GetActiveController(); child != nullptr && child->m_shown;
         child = node->GetActiveController()) {
        node = child;
    }
    return node;
}

bool AppBaseC::HasSomethingToShow() const
{
    return GetActiveController() != nullptr || GetActiveDialog() != nullptr;
}

bool AppBaseC::Close(long code, bool ask)
{
    if (m_closed) {
        return false;
    }
    if (!ConfirmClose(ask)) {
        return false;
    }
    // Set before the hooks, so a Close called again from OnClosed or the parent's handler answers
    // false instead of reporting twice.
    m_closed = true;
    HideChain();
    OnClosed(code);
    if (m_parent != nullptr) {
        // The cast holds because only AddController sets a parent, and it takes a ControllerC. The
        // parent may destroy this object during the call; its deletion is queued.
        m_parent->ChildClosed(static_cast<ControllerC*>(this), code);
    }
    DesktopC::Instance()->Invalidate();
    return true;
}

void AppBaseC::ChildClosed(ControllerC* child, long code)
{
    const long id = child->m_idInParent;
    if (m_activeController == id) {
        LeaveActiveController();
    }
    OnActiveControllerClosed(id, code);
    // The handler may have closed this container too. Otherwise, when controller 3 closes over
    // dialog 5, the default handler destroys 3, finds 5 still active, and ShowChain activates it.
    if (m_shown && !m_closed) {
        ShowChain();
    }
}

void AppBaseC::LeaveActiveController()
{
    m_activeController = -1;
    m_activeControllerKeys = ParentKeysT::Shown;
    ApplyParentKeys();
}

void AppBaseC::LeaveActiveDialog()
{
    m_activeDialog = -1;
    m_activeDialogKeys = ParentKeysT::Shown;
    ApplyParentKeys();
}

bool AppBaseC::HoldsKeysAbove() const
{
    // If an application shows controller A with Shown and A shows B with Hidden, A answers true by
    // its own choice and the application through A; B, having no child, answers false.
    if (const ControllerC* controller = GetActiveController()) {
        return m_activeControllerKeys == ParentKeysT::Hidden || controller->HoldsKeysAbove();
    }
    return m_activeDialogKeys == ParentKeysT::Hidden;
}

void AppBaseC::ApplyParentKeys()
{
    for (AppBaseC* node = this; node != nullptr; node = node->m_parent) {
        // Worked out afresh from the chain below each node, so the same call both sets and
        // releases holds.
        node->Keys().HoldOffBar(node->HoldsKeysAbove());
        if (node->m_parent != nullptr && node->m_parent->GetActiveController() != node) {
            return; // not on its parent's chain: the containers above are not under it
        }
    }
}

void AppBaseC::DialogClosed(BaseDialogC* dialog, long code)
{
    const long id = dialog->GetId();
    if (m_activeDialog == id) {
        LeaveActiveDialog();
    }
    OnActiveDialogClosed(id, code);
    if (m_shown && !m_closed) {
        ShowChain();
    }
}

void AppBaseC::OnActiveControllerClosed(long id, long code)
{
    (void)DestroyController(id); // a child destroyed inside its own Close is gone already
    if (!HasSomethingToShow()) {
        (void)Close(code, false); // refused only when closed already or kept open by ConfirmClose
    }
}

void AppBaseC::OnActiveDialogClosed(long id, long code)
{
    (void)DestroyDialog(id); // a dialog destroyed inside its own Close is gone already
    // The close climbs on: if dialog 7 is all controller 1 has and closes with 3, the controller
    // closes with 3, and so does an application that holds nothing else.
    if (!HasSomethingToShow()) {
        (void)Close(code, false); // refused only when closed already or kept open by ConfirmClose
    }
}

void ApplicationC::Run(bool show)
{
    if (show && AppMgntC::Instance()->GetActiveApp() == this) {
        ShowChain();
    }
}

bool ApplicationC::Close(long code, bool ask)
{
    if (!AppBaseC::Close(code, ask)) {
        return false;
    }
    // An application has no parent to report to, so the manager is told instead, after OnClosed
    // and only when the close was not refused.
    AppMgntC::Instance()->ApplicationClosed(this, code);
    return true;
}

void ApplicationC::SetCaptionTok(unsigned short token)
{
    m_captionTok = token;
    m_caption.Empty();
    DesktopC::Instance()->Invalidate();
}

void ApplicationC::SetCaptionStr(const StringC& caption)
{
    m_caption = caption;
    m_captionTok = UTL::TextTableC::NO_TEXT;
    DesktopC::Instance()->Invalidate();
}

StringC ApplicationC::GetCaptionStr() const
{
    // The token is resolved at each call with the current application id, whereas a controller's
    // title keeps the id given with its token.
    return m_captionTok != UTL::TextTableC::NO_TEXT
               ? StringC(static_cast<unsigned short>(GetTxtApplicationId()), m_captionTok)
               : m_caption;
}

void ApplicationC::OnSHF6Pressed()
{
    (void)Close(EC_KEY_QUIT, true); // the user may keep the application open
}

bool ControllerC::CanRun(unsigned long flags) const
{
    // Flags 2 needs an earlier SetRunInTabbedDialog; flags 0 passes at once.
    return (flags & WR_TabbedDialog) == 0 || m_runInTabbedDialog;
}

StringC ControllerC::GetTitleStr() const
{
    return m_titleTok != UTL::TextTableC::NO_TEXT ? StringC(m_titleApp, m_titleTok) : m_title;
}

void ControllerC::SetTitleTok(unsigned short appId, unsigned short token)
{
    m_titleApp = appId;
    m_titleTok = token;
    m_title.Empty();
    DesktopC::Instance()->Invalidate();
}

void ControllerC::SetTitleStr(const StringC& title)
{
    m_title = title;
    m_titleTok = UTL::TextTableC::NO_TEXT;
    DesktopC::Instance()->Invalidate();
}

void ControllerC::Run(bool show)
{
    AppBaseC* parent = GetParentBase();
    if (show && parent != nullptr && parent->IsShown() && parent->GetActiveController() == this) {
        ShowChain();
    }
}

void ControllerC::OnSHF6Pressed()
{
    (void)Close(EC_KEY_QUIT, true); // the user may keep the controller open
}

bool SingleControllerAppC::SetController(ControllerC* controller)
{
    if (GetController(CONTROLLER_ID) != nullptr) {
        return false;
    }
    return AddController(CONTROLLER_ID, controller, true);
}

bool SingleControllerAppC::Close(long code, bool ask)
{
    // Read before the close, whose hooks could call SetType, so observers get the type held when
    // Close was called.
    const long type = GetType();
    if (!ApplicationC::Close(code, ask)) {
        return false;
    }
    // Still alive: deletion waits for the presentation loop.
    m_closedSubject.Notify(static_cast<unsigned short>(code), static_cast<unsigned long>(type));
    return true;
}

} // namespace GUI
