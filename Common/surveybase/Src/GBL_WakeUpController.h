#pragma once
// The wake-up application: the table of the programmed sessions (id, start
// date and time, repetitions; the session whose next run the clock is set
// for carries a flag), with a new session, editing, deleting one and
// deleting all. Every change goes straight to the firmware's session store;
// the table shows what the store holds.
#include "GBL_WakeUpModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_TableDialog.h"

namespace GBL {

class WakeUpNewEditControllerC;

class WakeUpDlgC : public OBS::CommandC, public GUI::TableDialogC, public GUI::ModelHandlerC {
public:
    enum ColumnT : long { colSessionId = 1, colStartDate = 2, colStartTime = 3, colRepeat = 4 };
    static constexpr unsigned short ROW_ACCEPTED = 2;
    // The add-on of the active session's id cell.
    static const char16_t ACTIVE_FLAG[];

    explicit WakeUpDlgC(WakeUpModelC* model);

    void RefreshControls() override;
    // The selected session's id; 0 for an empty table.
    unsigned short GetSelectedSessionId() const;
    void SelectSession(unsigned short id);
    [[nodiscard]] bool RemoveSession(unsigned short id);
    OBS::SubjectC* GetTableSubject() { return GetTable()->GetSubject(); }
};

class WakeUpControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    enum DialogT : long { eWakeUpDlg = 1 };
    enum ControllerT : long { eNewController = 1, eEditController = 2 };
    static constexpr unsigned long MSG_LIST_FULL = 6000;
    static constexpr unsigned long MSG_DELETE = 67;

    WakeUpControllerC();
    ~WakeUpControllerC() override;

    void OnInitController() override;
    void OnActiveControllerClosed(long id, long code) override;
    void OnF1Pressed() override;
    void OnF2Pressed() override;
    void OnF3Pressed() override;
    void OnF4Pressed() override;
    void OnSHF4Pressed() override;

    WakeUpDlgC* GetDialog() const { return m_poDlg; }
    WakeUpModelC* GetWakeUpModel() const { return static_cast<WakeUpModelC*>(GetModel()); }

private:
    void RefreshFktKeys();
    void OnTableEvent(unsigned short event, unsigned long param);

    WakeUpDlgC* m_poDlg = nullptr;
    WakeUpNewEditControllerC* m_poNewController = nullptr;
    WakeUpNewEditControllerC* m_poEditController = nullptr;
    OBS::ObserverC m_tableObserver;
};

class WakeUpApplC : public GUI::SingleControllerAppC {
public:
    static constexpr long APPLICATION_TYPE = 926;

    WakeUpApplC();
    WakeUpControllerC* GetWakeUpController() const
    {
        return static_cast<WakeUpControllerC*>(GetSingleController());
    }
};

} // namespace GBL
