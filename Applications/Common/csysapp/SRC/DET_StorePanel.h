#pragma once
// Panel 12: what is about to be stored, on two pages (a summary with the
// editable name and the largest residuals; the system's parts with the
// residual distribution), and F1 storing it as the current coordinate
// system (UtilitiesC::StoreCrdSys). A failed store keeps the panel open.
#include "DET_DetCrdSysModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_TabbedDialog.h"

#include <vector>

namespace GUI {
class ComboLineCtrlC;
}

namespace DET {

class SummaryDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_NAME = 1, LINE_TYPE = 2, LINE_PAIRS = 3, LINE_ORD2 = 4, LINE_ORD1 = 5, LINE_HEIGHT = 6 };

    SummaryDialogC(unsigned short textAppId, DetCrdSysModelC* model);

    virtual void LoadFromModel();
    virtual bool StoreToModel();
    void OnDialogActivated() override;
    GUI::ComboLineCtrlC* GetLine(LineT line) const;

private:
    DetCrdSysModelC* Model() const { return dynamic_cast<DetCrdSysModelC*>(GetModel()); }
    void OnCoordOrderChanged(unsigned short event, unsigned long parameter);
    void placeOrdinateLines();

    GUI::ComboLineCtrlC* m_name;
    GUI::ComboLineCtrlC* m_type;
    GUI::ComboLineCtrlC* m_pairs;
    GUI::ComboLineCtrlC* m_ord2; // label 6482
    GUI::ComboLineCtrlC* m_ord1; // label 6481
    GUI::ComboLineCtrlC* m_height;
    GUI::ComboLineCtrlC* m_firstOrdinate = nullptr;
    OBS::ObserverC m_orderObserver;
};

class CrdSysDialogC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_DISTRIBUTION = 1, LINE_TRANSFORMATION = 2, LINE_ELLIPSOID = 3, LINE_PROJECTION = 4,
                        LINE_GEOID = 5, LINE_TESSEL = 6 };

    CrdSysDialogC(unsigned short textAppId, DetCrdSysModelC* model);

    virtual void LoadFromModel();
    virtual bool StoreToModel();
    void OnDialogActivated() override;
    // Null for a line the system's kind does not show.
    GUI::ComboLineCtrlC* GetLine(LineT line) const;

private:
    DetCrdSysModelC* Model() const { return dynamic_cast<DetCrdSysModelC*>(GetModel()); }
    GUI::ComboLineCtrlC* addNameLine(LineT id, unsigned short label);

    unsigned short m_text;
    GUI::ComboLineCtrlC* m_distribution;
    std::vector<GUI::ComboLineCtrlC*> m_names;
};

class StoreDialogC : public GUI::TabbedDialogC, public GUI::ModelHandlerC {
public:
    StoreDialogC(unsigned short textAppId, DetCrdSysModelC* model);

    virtual void LoadFromModel() {}
    virtual bool StoreToModel();
    void OnDialogActivated() override;
    SummaryDialogC* GetSummary() const { return m_summary; }
    CrdSysDialogC* GetCrdSys() const { return m_crdSys; }

private:
    SummaryDialogC* m_summary;
    CrdSysDialogC* m_crdSys;
};

class StorePanelControllerC : public GUI::ControllerC {
public:
    static constexpr long DLG_STORE = 0;

    StorePanelControllerC(unsigned long textAppId, DetCrdSysModelC* model);

    StoreDialogC* GetStoreDialog() const { return dynamic_cast<StoreDialogC*>(GetDialog(DLG_STORE)); }
    void OnF1Pressed() override;
    void OnSHF6Pressed() override { (void)Close(GUI::EC_KEY_QUIT, false); }
};

} // namespace DET
