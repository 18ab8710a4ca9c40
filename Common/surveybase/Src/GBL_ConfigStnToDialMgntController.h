#pragma once
// The stations a phone can dial, listed, added, edited and deleted; F1 (or
// ENTER on a row) takes the selected station into the model and closes.
// The receiver's station list is the store: each new, edited or deleted
// station reaches it at once, and a change the list refuses is said on the
// message line and leaves the table as the list is.
#include "GBL_StnToDialModel.h"
#include "GBL_StnsToDialTableDlg.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_AppBase.h"

namespace GBL {

class ConfigStnToDialMgntControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    enum IdT : long { TABLE_DIALOG = 1, NEW_STATION = 2, EDIT_STATION = 3 };
    static constexpr unsigned short STATION_TAKEN = 2;

    explicit ConfigStnToDialMgntControllerC(StnToDialModelC* model);
    ~ConfigStnToDialMgntControllerC() override;

    void OnInitController() override;
    void OnActiveControllerClosed(long id, long code) override;
    void OnF1Pressed() override;
    void OnF2Pressed() override;
    void OnF3Pressed() override;
    void OnF4Pressed() override;
    void OnSHF2Pressed() override;
    void OnSHF3Pressed() override;
    void OnSHF6Pressed() override;

    // Stores the model's station in the list: a new one (`isNew`) or the
    // model's own; false (said) when the list refuses it.
    [[nodiscard]] bool StoreStation(bool isNew);

    StnsToDialTableDlgC* GetTableDialog() const { return m_poTable; }
    OBS::SubjectC* GetSubject() { return &m_subject; }

private:
    StnToDialModelC* Model() const { return static_cast<StnToDialModelC*>(GetModel()); }
    void OpenEditor(long id);
    void ShowRowKeys();
    void OnTableEvent(unsigned short event, unsigned long param);

    StnsToDialTableDlgC* m_poTable = nullptr;
    OBS::ObserverC m_tableObserver;
    OBS::SubjectC m_subject;
    bool m_bTaken = false;
};

} // namespace GBL
