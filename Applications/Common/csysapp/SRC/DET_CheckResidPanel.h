#pragma once
// Panel 11: one line per pair with its residuals in the user's distance
// unit, each marked when it is the largest of its kind (U+E005) or over
// the configured limit (U+E004). For a classic 3D system the residuals
// shown are grid residuals: the WGS84 point through the determined system
// minus the local point, both as local grid positions with orthometric
// heights. F3 shows the determined parameters (the result pages).
#include "DET_DetCrdSysModel.h"

#include "CVT_Converter.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_List.h"
#include "uikit/GUI_TableDialog.h"

#include <memory>

namespace DET {

class ResidualsDynListCtrlC : public GUI::ListDynCtrlC {
public:
    static constexpr char16_t MARK_LARGEST = u'\uE005';
    static constexpr char16_t MARK_OVER_LIMIT = u'\uE004';
    static constexpr double LARGEST_WITHIN = 0.0001;
    static constexpr double LARGEST_FROM = 0.0005;

    ResidualsDynListCtrlC(unsigned short textAppId, DetCrdSysModelC* model);
    ~ResidualsDynListCtrlC() override;

    bool GetRow(GUI::ListIteratorC* iterator, GUI::RowC* row) override;
    GUI::ListIteratorC* CreateIterator() override;
    // The residual's text in the display unit with its mark.
    [[nodiscard]] StringC ResidualText(double metres, double maximum, double limit) const;

private:
    // The grid residual of a classic pair into its destination residual;
    // a conversion error leaves it as it was.
    void GridResidual(CVT::ControlPointPairC& pair) const;

    DetCrdSysModelC* m_model;
    std::unique_ptr<CVT::ConverterC> m_withTransformation;
    std::unique_ptr<CVT::ConverterC> m_withoutDatum;
    bool m_firstOrdinateFirst;
};

class CheckResidDialogC : public GUI::TableDialogC, public GUI::ModelHandlerC {
public:
    CheckResidDialogC(unsigned short textAppId, DetCrdSysModelC* model);

    virtual void LoadFromModel();
    virtual bool StoreToModel() { return GetModel()->IsModified(); }
    void OnDialogActivated() override;
    StringC GetSelectedStr() const { return m_list->GetSelectedStr(); }
    ResidualsDynListCtrlC* GetList() const { return m_list; }

private:
    ResidualsDynListCtrlC* m_list;
};

class CheckResidPanelControllerC : public GUI::ControllerC {
public:
    static constexpr long DLG_RESIDUALS = 0;
    static constexpr long SUB_RESULT = 0;

    CheckResidPanelControllerC(unsigned long textAppId, DetCrdSysModelC* model);

    CheckResidDialogC* GetResidDialog() const { return dynamic_cast<CheckResidDialogC*>(GetDialog(DLG_RESIDUALS)); }
    DetCrdSysModelC* Model() const { return dynamic_cast<DetCrdSysModelC*>(GetModel()); }

    void OnF1Pressed() override { (void)Close(GUI::EC_KEY_CONT, false); }
    void OnF3Pressed() override;
    void OnSHF6Pressed() override { (void)Close(GUI::EC_KEY_QUIT, false); }
    bool ConfirmClose(bool) override { return true; }
    void OnActiveControllerClosed(long id, long kind) override;
    void OnControllerClosed(long kind) override;
};

} // namespace DET
