#pragma once
// Panel 10: the control point pairs of the model. F6 matches the points of
// the same id in the two jobs, F2 and F3 make or change one pair (the
// matching panel), F4 deletes one, F5 steps its use, SHIFT F5 fixes
// parameters of a classic 3D determination; F1 runs the determination and
// goes on to the residual check when parameters were determined.
//
// A run keeps nothing unless it succeeded: parameters, deviations and
// residuals reach the model only from a run that ended without error and,
// for a classic 3D system, converged. A pair the run left out (its points
// could not be converted) has no residual afterwards (NaN): it is named in
// one message and counts towards no maximum.
#include "DET_DetCrdSysModel.h"

#include "CVT_Converter.h"

#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_List.h"
#include "uikit/GUI_TableDialog.h"

namespace DET {

// The pairs of the model as the elements of a list, by their source ids.
class ControlPointPairListIteratorC : public GUI::ListIteratorC {
public:
    explicit ControlPointPairListIteratorC(DetCrdSysModelC* model) : m_model(model) {}

    bool Advance() override;
    bool StepBack() override;
    void Reset(bool toEnd) override;
    bool IsAtBegin() const override { return m_index == 0; }
    bool IsAtEnd() const override;
    [[nodiscard]] bool Search(const StringC& text, bool partial) override;
    [[nodiscard]] bool SearchUnique(const StringC& unique) override { return Search(unique, false); }
    const StringC& GetElementStr() const override;
    const StringC& GetUniqueStr() const override { return GetElementStr(); }
    unsigned short GetItemCount() const override;
    ListIteratorC* Clone() const override;
    bool IsDeletable() const override { return true; }
    [[nodiscard]] bool Delete() override;
    bool IsEmpty() const override { return GetItemCount() == 0; }

    // The pair the iterator stands on; the list must not be empty.
    CVT::ControlPointPairC& GetCurrentPair() const;

private:
    DetCrdSysModelC* m_model;
    unsigned short m_index = 0;
    mutable StringC m_text;
};

class ControlPointPairDynListCtrlC : public GUI::ListDynCtrlC {
public:
    ControlPointPairDynListCtrlC(unsigned short textAppId, DetCrdSysModelC* model);

    bool GetRow(GUI::ListIteratorC* iterator, GUI::RowC* row) override;
    GUI::ListIteratorC* CreateIterator() override { return new ControlPointPairListIteratorC(m_model); }
    // Null without pairs.
    CVT::ControlPointPairC* GetSelectedPair();

private:
    unsigned short m_text;
    DetCrdSysModelC* m_model;
};

class MatchPntTableDialogC : public GUI::TableDialogC, public GUI::ModelHandlerC {
public:
    MatchPntTableDialogC(unsigned short textAppId, DetCrdSysModelC* model);

    virtual void LoadFromModel();
    virtual bool StoreToModel() { return GetModel()->IsModified(); }
    void OnDialogActivated() override;
    void RefreshAndSelect(const StringC& id);
    CVT::ControlPointPairC* GetSelectedPair() { return m_list->GetSelectedPair(); }
    ControlPointPairDynListCtrlC* GetList() const { return m_list; }

private:
    ControlPointPairDynListCtrlC* m_list;
};

class MatchPntTablePanelControllerC : public GUI::ControllerC {
public:
    static constexpr long DLG_TABLE = 0;
    enum SubT : long { SUB_NEW_PAIR = 0, SUB_EDIT_PAIR = 1, SUB_FIX_PARAMETERS = 2 };

    MatchPntTablePanelControllerC(unsigned long textAppId, DetCrdSysModelC* model);

    MatchPntTableDialogC* GetTableDialog() const { return dynamic_cast<MatchPntTableDialogC*>(GetDialog(DLG_TABLE)); }
    DetCrdSysModelC* Model() const { return dynamic_cast<DetCrdSysModelC*>(GetModel()); }

    void OnF1Pressed() override;
    void OnF2Pressed() override;
    void OnF3Pressed() override;
    void OnF4Pressed() override;
    void OnF5Pressed() override;
    void OnF6Pressed() override;
    void OnSHF5Pressed() override;
    void OnSHF6Pressed() override { (void)Close(GUI::EC_KEY_QUIT, false); }
    bool ConfirmClose(bool) override { return true; }
    void OnControllerActivated() override;
    void OnActiveControllerClosed(long id, long kind) override;

    void UpdateFunctionKeys();
    // Whether the pair can be used with the model's system; may narrow its
    // use when one side has no height.
    [[nodiscard]] bool CheckNewPair(CVT::ControlPointPairC& pair);
    // True when parameters were determined and kept in the model.
    [[nodiscard]] bool DetermineParameters();

private:
    bool anyPairs() const { return !Model()->GetCtrlPntPairs().empty(); }
    void matchAutomatically();
    // The check with the converter of the model's system made already.
    [[nodiscard]] bool checkPair(CVT::ConverterC& converter, CVT::ControlPointPairC& pair) const;
};

} // namespace DET
