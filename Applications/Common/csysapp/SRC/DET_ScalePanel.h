#pragma once
// Panel 22: the scale of the plane part of a one-point one-step or two-step
// localisation, then the determination with the one common point: the two
// shifts and the height part are determined, the rotation of panel 21 and
// this scale kept. One-step: R / (R + h) at a WGS84 point or at the common
// point with an entered height, or entered. Two-step: grid scale times
// height scale (sub-panels F2 and F3, DET_ScaleSubPanels.h), or entered.
#include "DET_ScaleSubPanels.h"

namespace DET {

class DetScale1StepDialogC : public PointScaleDialogC {
public:
    DetScale1StepDialogC(unsigned short textAppId, DetCrdSysModelC* model);

    virtual bool StoreToModel();

private:
    void storeMethod(int method) override;
    void ComputeScale() override;
};

// The two-step scale: its grid and height scales as the sub-panels gave
// them, their product, and the scale entered by hand.
struct ScaleRecordT {
    double gridScale = 1;
    bool gridScaleGiven = false;
    double heightScale = 1;
    bool heightScaleGiven = false;
    double combinedScale = 1;
    double enteredScale = 1;
};

class DetScale2StepDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum ControlT : long { CTRL_METHOD = 1, CTRL_GRID = 2, CTRL_HEIGHT = 3, CTRL_SCALE = 4 };
    static constexpr int METHOD_COMPOSED = 0;
    static constexpr int METHOD_ENTERED = 1;

    DetScale2StepDialogC(unsigned short textAppId, DetCrdSysModelC* model, ScaleRecordT* record);
    ~DetScale2StepDialogC() override;

    virtual void LoadFromModel();
    virtual bool StoreToModel();
    void StoreValues();
    void OnDialogActivated() override;
    void OnF4Pressed() override;

    int GetMethod() const;
    OBS::SubjectC* GetMethodSubject() { return &m_methodSubject; }
    GUI::ComboLineCtrlC* GetMethodLine() const { return m_method; }
    GUI::ComboLineCtrlC* GetScaleLine() const { return m_scale; }
    GUI::ComboLineCtrlC* GetGridLine() const { return m_grid; }
    GUI::ComboLineCtrlC* GetHeightLine() const { return m_height; }
    bool IsFactorForm() const { return m_factorForm; }

private:
    DetCrdSysModelC* Model() const { return dynamic_cast<DetCrdSysModelC*>(GetModel()); }
    void RebuildLines();
    void OnMethodChanged(unsigned short event, unsigned long parameter);

    GUI::ComboLineCtrlC* m_method;
    GUI::ComboLineCtrlC* m_grid;
    GUI::ComboLineCtrlC* m_height;
    GUI::ComboLineCtrlC* m_scale;
    OBS::ObserverC m_methodObserver;
    bool m_factorForm = true;
    ScaleRecordT* m_record;
    int m_shownMethod;
    OBS::SubjectC m_methodSubject;
};

class DetScalePanelControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long DLG_SCALE = 0;
    static constexpr long SUB_SURVEY = 0;
    static constexpr long SUB_GRID_SCALE = 1;
    static constexpr long SUB_HEIGHT_SCALE = 2;

    DetScalePanelControllerC(unsigned long textAppId, DetCrdSysModelC* model);

    DetScale1StepDialogC* GetScale1StepDialog() const
    {
        return dynamic_cast<DetScale1StepDialogC*>(GetDialog(DLG_SCALE));
    }
    DetScale2StepDialogC* GetScale2StepDialog() const
    {
        return dynamic_cast<DetScale2StepDialogC*>(GetDialog(DLG_SCALE));
    }
    const ScaleRecordT* GetScaleRecord() const { return m_record.get(); }
    void OnF1Pressed() override;
    void OnF2Pressed() override;
    void OnF3Pressed() override;
    void OnF5Pressed() override;
    void OnActiveControllerClosed(long id, long kind) override;
    void OnSHF6Pressed() override { (void)Close(GUI::EC_KEY_QUIT, false); }
    bool ConfirmClose(bool) override { return true; }

private:
    DetCrdSysModelC* Model() const { return dynamic_cast<DetCrdSysModelC*>(GetModel()); }
    void OnPointFocusChanged(unsigned short event, unsigned long parameter);
    void OnScaleMethodChanged(unsigned short event, unsigned long parameter);
    void showSubPanelKeys(bool shown);
    void openSubPanel(long id, GUI::ControllerC* panel);
    // The shifts and the height part from the one pair; false after the
    // determination's message (the model then unchanged but for the
    // residual maxima).
    bool DetermineWithOnePoint();

    OBS::ObserverC m_pointFocusObserver;
    OBS::ObserverC m_methodObserver;
    std::unique_ptr<ScaleRecordT> m_record;
};

} // namespace DET
