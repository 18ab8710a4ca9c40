#pragma once
// The screen of one new or edited station to dial. F1 takes the entries
// into the model once the dialog accepts them and has the station stored by
// the station manager that opened the screen; a station the receiver's
// station list refuses is said on the message line and the screen stays.
// SHIFT F6 leaves without a change.
#include "GBL_EditStnToDialDialog.h"
#include "GBL_StnToDialModel.h"

#include "uikit/GUI_AppBase.h"

namespace GBL {

class EditStnToDialDlgControllerC : public GUI::ControllerC {
public:
    enum eEditStnToDialDialogT : long { eNewStation = 0, eEditStation = 1 };
    static constexpr long DIALOG_ID = 1;

    EditStnToDialDlgControllerC(StnToDialModelC* model, eEditStnToDialDialogT type);

    void OnInitController() override;
    void OnF1Pressed() override;
    void OnSHF6Pressed() override;

    eEditStnToDialDialogT GetDialogType() const { return m_eType; }
    EditStnToDialDialogC* GetEditDialog() const { return m_poDialog; }

private:
    StnToDialModelC* Model() const { return static_cast<StnToDialModelC*>(GetModel()); }

    eEditStnToDialDialogT m_eType;
    EditStnToDialDialogC* m_poDialog = nullptr;
};

} // namespace GBL
