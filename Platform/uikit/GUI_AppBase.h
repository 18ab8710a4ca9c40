#pragma once
// Applications and controllers: containers of numbered child controllers
// and numbered dialogs. One chain application -> controller -> ... ->
// dialog is shown at a time: each container shows its active controller
// when it has one, else its active dialog.
//
// Decisions of this toolkit:
// - A container owns its child controllers. AddController(id, child, show)
//   refuses null, a taken id and a child that has a parent already; `show`
//   true makes the child the active one at once.
// - AddDialog(id, dialog, autoDelete): the dialog takes the id as its
//   widget id; with autoDelete the container deletes it (when destroyed or
//   itself destroyed), without it the caller keeps it and must outlive the
//   container's use of it.
// - SetActiveController(id, show) / SetActiveDialog(id, show): the previous
//   active child stops being shown. With show true and the container on the
//   shown chain the new child is shown at once: OnInitController (once, the
//   first time), then OnControllerActivated, then down its own chain; with
//   show false it is only marked and is shown when its container next is
//   (Run).
// - SetActiveController(id, show, ParentKeysT::Hidden) and
//   SetActiveDialog(id, show, ParentKeysT::Hidden): the child's screen is
//   shown over the container's, so the keys of the container and of every
//   container above whose active chain leads to it (up to the application) are
//   held off the key bar while that child is the active one; they are back as
//   soon as it is not: it closes (before OnActiveControllerClosed or
//   OnActiveDialogClosed runs), it is destroyed, or another child of its kind
//   is made the active one. Holds at several levels of one chain nest: when
//   the deepest held child goes, the keys come back down to the next child
//   held further up, whose container and those above it stay off. A container
//   shown again with its own chain as it was holds the keys above it again. A
//   refused activation leaves the keys as they were. Only the toolkit switches
//   a container's keys around a child: the container's own
//   ActivateFunctionKeys, DeactivateFunctionKeys and new definitions while the
//   child is up (a screen repainting its keys for a mode of its page) change
//   what it defines, not the bar; when the child goes the bar shows the
//   container's keys as they are then. With ParentKeysT::Shown (the default)
//   the bar shows the container's keys where the child defines none, unless a
//   child held further down has them off. Controllers and dialogs keep their
//   choice each; the one that counts is that of the child the container shows
//   (its active controller when it has one, else its active dialog), so a
//   dialog without the container's keys has them off again when a controller
//   shown over it closes.
// - Close(code, ask) asks ConfirmClose(ask) first; false refuses the close
//   (Close answers false and nothing else happens). Otherwise the child
//   stops being shown, its own OnControllerClosed(code) runs, and then, at
//   once inside Close, the parent's OnActiveControllerClosed(id, code). A
//   child closes once: a second Close before it is shown again answers
//   false.
// - Unless overridden, OnActiveControllerClosed and OnActiveDialogClosed
//   destroy the child and, when the container has nothing left to show,
//   close the container with the same code. A closed child that is not
//   destroyed stays in its slot and can be activated again.
// - DestroyController/DestroyDialog take the child out at once; it is
//   deleted when the presentation loop has finished the current key or
//   call, so a child may be destroyed from inside its own Close.
// - ESC closes the deepest shown controller (or the application) with code
//   2 (back), asking ConfirmClose; SHIFT F6 of ApplicationC and ControllerC
//   closes with EC_KEY_QUIT (3), asking, when the key is defined.
#include "uikit/GUI_FunctionKey.h"
#include "uikit/GUI_Model.h"
#include "obs/OBS_Subject.h"
#include "utilkit/UTL_TextTable.h"

#include <map>

namespace GUI {

class ApplicationC;
class BaseDialogC;
class ControllerC;

constexpr long EC_KEY_CONT = 1;
constexpr long EC_KEY_BACK = 2;
constexpr long EC_KEY_QUIT = 3;

// Whether a container's own keys stay on the key bar under its active child (controller or dialog).
enum class ParentKeysT { Shown, Hidden };

class AppBaseC {
public:
    AppBaseC() = default;
    virtual ~AppBaseC();
    AppBaseC(const AppBaseC&) = delete;
    AppBaseC& operator=(const AppBaseC&) = delete;

    virtual void OnActiveDialogClosed(long id, long code);
    ControllerC* GetActiveController() const;
    virtual void OnActiveControllerClosed(long id, long code);
    virtual void OnTabActivated() {}
    virtual void OnTabDeactivated() {}
    virtual void SetTxtApplicationId(long appId) { m_txtAppId = appId; }
    long GetTxtApplicationId() const { return m_txtAppId; }

    [[nodiscard]] bool AddController(long id, ControllerC* controller, bool show = false);
    [[nodiscard]] bool SetActiveController(long id, bool show = true, ParentKeysT parentKeys = ParentKeysT::Shown);
    ControllerC* GetController(long id) const;
    [[nodiscard]] bool DestroyController(long id);
    long GetActiveControllerID() const { return m_activeController; }

    [[nodiscard]] bool AddDialog(long id, BaseDialogC* dialog, bool autoDelete = true);
    [[nodiscard]] bool SetActiveDialog(long id, bool show = true, ParentKeysT parentKeys = ParentKeysT::Shown);
    BaseDialogC* GetDialog(long id) const;
    BaseDialogC* GetActiveDialog() const;
    [[nodiscard]] bool DestroyDialog(long id);

    void SetType(long type) { m_type = type; }
    long GetType() const { return m_type; }
    ApplicationC* GetAppBaseHost();
    AppBaseC* GetParentBase() const { return m_parent; }
    void SetInComboBoxMode() { m_inComboBoxMode = true; }
    bool IsInComboBoxMode() const { return m_inComboBoxMode; }

    virtual bool ConfirmClose(bool /*ask*/) { return true; }
    [[nodiscard]] virtual bool Close(long code, bool ask);

    // Toolkit: whether this container is on the shown chain, showing it and
    // its chain, and taking it off the screen.
    bool IsShown() const;
    void ShowChain();
    void HideChain();
    // The deepest shown container below (or at) this one.
    AppBaseC* ShownLeaf();
    // Toolkit: a dialog of this container closed.
    void DialogClosed(BaseDialogC* dialog, long code);
    // The screen's key definitions of this container.
    virtual FunctionKeyEventI& Keys() = 0;
    // The title the desktop shows for this container.
    virtual StringC GetShownTitle() const = 0;

protected:
    // What applications and controllers do when first shown, shown again and closed.
    virtual void OnFirstShow() = 0;
    virtual void OnEachShow() = 0;
    virtual void OnClosed(long code) = 0;
    bool HasSomethingToShow() const;
    bool m_closed = false;

private:
    struct DialogSlotT {
        BaseDialogC* dialog;
        bool autoDelete;
    };
    void ChildClosed(ControllerC* child, long code);
    // The active child controller's or dialog's slot is left.
    void LeaveActiveController();
    void LeaveActiveDialog();
    // Whether a child on the active chain below this container was shown
    // without its container's keys: this container's and those above are off.
    bool HoldsKeysAbove() const;
    // Puts the keys of this container and of those above it off or on as the
    // children on the active chain chose.
    void ApplyParentKeys();
    static void Dispose(DialogSlotT slot);

    std::map<long, ControllerC*> m_controllers;
    std::map<long, DialogSlotT> m_dialogs;
    long m_activeController = -1;
    ParentKeysT m_activeControllerKeys = ParentKeysT::Shown;
    long m_activeDialog = -1;
    ParentKeysT m_activeDialogKeys = ParentKeysT::Shown;
    AppBaseC* m_parent = nullptr;
    long m_idInParent = -1;
    long m_type = 0;
    long m_txtAppId = 0;
    bool m_initDone = false;
    bool m_shown = false;
    bool m_inComboBoxMode = false;
};

class ApplicationC : public AppBaseC, public FunctionKeyEventI {
public:
    virtual void OnInitApplication() {}
    virtual void OnApplicationActivated() {}
    virtual void OnApplicationClosed(long /*code*/) {}
    // Shows the active controller or dialog; overrides call the base first.
    virtual void Run(bool show = true);
    [[nodiscard]] bool Close(long code, bool ask) override;
    // Another application that ran above this one has closed.
    virtual void OnPreviousAppClosed(long /*code*/) {}

    void SetCaptionTok(unsigned short token);
    void SetCaptionStr(const StringC& caption);
    virtual StringC GetCaptionStr() const;
    void SetApplicationNumber(long number) { m_number = number; }
    long GetApplicationNumber() const { return m_number; }

    void OnSHF6Pressed() override;

    FunctionKeyEventI& Keys() override { return *this; }
    StringC GetShownTitle() const override { return GetCaptionStr(); }

protected:
    void OnFirstShow() override { OnInitApplication(); }
    void OnEachShow() override { OnApplicationActivated(); }
    void OnClosed(long code) override { OnApplicationClosed(code); }

private:
    unsigned short m_captionTok = UTL::TextTableC::NO_TEXT;
    StringC m_caption;
    long m_number = 0;
};

class ControllerC : public AppBaseC, public ModelHandlerC, public FunctionKeyEventI {
public:
    enum WhereToRunFlagT : unsigned long { WR_Plain = 0, WR_TabbedDialog = 2 };

    virtual bool CanRun(unsigned long flags) const;
    void SetRunInTabbedDialog() { m_runInTabbedDialog = true; }
    virtual StringC GetTitleStr() const;
    void SetTitleTok(unsigned short appId, unsigned short token);
    void SetTitleStr(const StringC& title);
    virtual void OnInitController() {}
    virtual void OnControllerActivated() {}
    virtual void OnControllerClosed(long /*code*/) {}
    virtual void Run(bool show = true);

    void OnSHF6Pressed() override;

    FunctionKeyEventI& Keys() override { return *this; }
    StringC GetShownTitle() const override { return GetTitleStr(); }

protected:
    void OnFirstShow() override { OnInitController(); }
    void OnEachShow() override { OnControllerActivated(); }
    void OnClosed(long code) override { OnControllerClosed(code); }

private:
    unsigned short m_titleApp = 0, m_titleTok = UTL::TextTableC::NO_TEXT;
    StringC m_title;
    bool m_runInTabbedDialog = false;
};

class SingleControllerAppC : public ApplicationC {
public:
    // Installs the one controller (id 1) and shows it; false for null or
    // when one is installed already.
    [[nodiscard]] bool SetController(ControllerC* controller);
    ControllerC* GetSingleController() const { return GetController(CONTROLLER_ID); }
    // Notified once when the application closes: event = its close code,
    // parameter = its type.
    OBS::SubjectC* GetOnApplicationClosedSubject() { return &m_closedSubject; }

    [[nodiscard]] bool Close(long code, bool ask) override;

    static constexpr long CONTROLLER_ID = 1;

private:
    OBS::SubjectC m_closedSubject;
};

} // namespace GUI
