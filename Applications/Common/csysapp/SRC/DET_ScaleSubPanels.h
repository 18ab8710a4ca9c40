#pragma once
// The scale of a point (grid scale, height scale) the scale panel composes
// a two-step system's scale from, each on a sub-panel of its own: the
// projection's point scale factor at a local point, or R / (R + h) at a
// local point or at the common point with an entered height, or a value
// entered by hand. The one-step scale dialog (DET_ScalePanel.h) is the
// height dialog over WGS84 points.
//
// PointScaleDialogC is what the three dialogs share: a method line, the
// lines of the method (a point list, a height line, the scale line), the
// scale shown as a factor or as its deviation from 1 (F4), the values kept
// across the rebuilds of the lines. Without an ellipsoid or a projection a
// scale that needs them stays empty.
#include "DET_DetCrdSysModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"

#include <optional>
#include <utility>
#include <vector>

namespace ABL {
class DataManagementPointCtrlC;
}
namespace GUI {
class ComboLineCtrlC;
class TextCtrlC;
}

namespace DET {

class PointScaleDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum ControlT : long { CTRL_METHOD = 1, CTRL_POINT = 2, CTRL_HEIGHT = 3, CTRL_SCALE = 4 };
    // The events of the focus subject, at every focus change: the point
    // list took the focus, or another line did.
    enum FocusEventT : unsigned short { EV_FOCUS_ELSEWHERE = 0, EV_FOCUS_ON_POINT = 1 };
    static constexpr int METHOD_AT_POINT = 0;

    ~PointScaleDialogC() override;

    virtual void LoadFromModel();
    void OnDialogActivated() override;
    void OnChildFocusGot(unsigned short id) override;
    void OnF4Pressed() override;

    int GetMethod() const;
    bool IsFactorForm() const { return m_factorForm; }
    // The scale line's factor; nothing while it is empty.
    std::optional<double> GetShownScale() const;
    double GetScaleValue() const { return m_scale; }
    OBS::SubjectC* GetFocusSubject() { return &m_focus; }
    GUI::ComboLineCtrlC* GetMethodLine() const { return m_method; }
    ABL::DataManagementPointCtrlC* GetPointList() const { return m_points; }
    GUI::ComboLineCtrlC* GetHeightLine() const { return m_heightLine; }
    GUI::ComboLineCtrlC* GetScaleLine() const { return m_scaleLine; }
    // A measured point taken: the list set to it, the scale computed again.
    void SetMeasuredPoint(const StringC& pointId, const ODM::DbTechnicalPointRefC& point);
    // The lines' values into the dialog's (and the method into the model).
    void StoreValues();

protected:
    struct LayoutT {
        unsigned short title, help;
        std::vector<std::pair<unsigned short, long>> methods;
        unsigned short scaleLabel, pointLabel;
        bool wgs84Points;
        int heightMethod;  // -1: none
        int enteredMethod; // the scale entered by hand
        bool note;
    };
    // Starts on the point of that id; the caller builds the lines
    // (RebuildLines) once it is made.
    PointScaleDialogC(unsigned short textAppId, DetCrdSysModelC* model, const LayoutT& layout, int method,
                      const StringC& pointId, double height);

    DetCrdSysModelC* Model() const { return dynamic_cast<DetCrdSysModelC*>(GetModel()); }
    virtual void storeMethod(int method) = 0;
    // The scale of the method into the scale line (and the value).
    virtual void ComputeScale() = 0;
    // The chosen point's position; nothing after message 6117 (or a
    // database error), the scale line then empty.
    std::optional<SDI::PositionC> pointPosition();
    double Height() const { return m_height; }
    void showComputed(std::optional<double> scale);
    void RebuildLines();

    unsigned short m_text;

private:
    void removeBuiltLines();
    void OnMethodChanged(unsigned short event, unsigned long parameter);
    void OnPointChanged(unsigned short event, unsigned long parameter);
    void OnHeightChanged(unsigned short event, unsigned long parameter);

    LayoutT m_layout;
    GUI::ComboLineCtrlC* m_method;
    ABL::DataManagementPointCtrlC* m_points = nullptr;
    GUI::ComboLineCtrlC* m_heightLine = nullptr;
    GUI::ComboLineCtrlC* m_scaleLine = nullptr;
    OBS::ObserverC m_methodObserver;
    OBS::ObserverC m_pointObserver;
    OBS::ObserverC m_heightObserver;
    std::vector<GUI::BaseCtrlC*> m_built;
    bool m_factorForm = true;
    double m_height;
    double m_scale;
    StringC m_pointId;
    OBS::SubjectC m_focus;
};

class DetGridScale2StepDialogC : public PointScaleDialogC {
public:
    DetGridScale2StepDialogC(unsigned short textAppId, DetCrdSysModelC* model);

private:
    void storeMethod(int method) override;
    void ComputeScale() override;
};

class DetHeightScale2StepDialogC : public PointScaleDialogC {
public:
    DetHeightScale2StepDialogC(unsigned short textAppId, DetCrdSysModelC* model);

protected:
    using PointScaleDialogC::PointScaleDialogC;

private:
    void storeMethod(int method) override;
    void ComputeScale() override;
};

// The sub-panels; GetScale gives the accepted scale (false: none).
class DetGridScale2StepControllerC : public GUI::ControllerC {
public:
    static constexpr long DLG_SCALE = 0;

    DetGridScale2StepControllerC(unsigned long textAppId, DetCrdSysModelC* model);

    PointScaleDialogC* GetScaleDialog() const { return dynamic_cast<PointScaleDialogC*>(GetDialog(DLG_SCALE)); }
    [[nodiscard]] bool GetScale(double& scale) const;
    void OnF1Pressed() override;
    void OnSHF6Pressed() override { (void)Close(GUI::EC_KEY_QUIT, false); }
    bool ConfirmClose(bool) override { return true; }
};

class DetHeightScale2StepControllerC : public GUI::ControllerC {
public:
    static constexpr long DLG_SCALE = 0;
    static constexpr long SUB_SURVEY = 0;

    DetHeightScale2StepControllerC(unsigned long textAppId, DetCrdSysModelC* model);

    PointScaleDialogC* GetScaleDialog() const { return dynamic_cast<PointScaleDialogC*>(GetDialog(DLG_SCALE)); }
    [[nodiscard]] bool GetScale(double& scale) const;
    void OnF1Pressed() override;
    void OnF5Pressed() override;
    void OnActiveControllerClosed(long id, long kind) override;
    void OnSHF6Pressed() override { (void)Close(GUI::EC_KEY_QUIT, false); }
    bool ConfirmClose(bool) override { return true; }
};

} // namespace DET
