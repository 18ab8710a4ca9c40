#pragma once
// The inverse's input page: the from and to point lines (the measurement
// job's points that have coordinates) and the result lines, shown only for
// what the last calculation made valid.
#include "COG_CogoModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_MultipleObserver.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"

namespace ABL {
class DataManagementPointCtrlC;
}
namespace GUI {
class ComboLineCtrlC;
}
namespace OBS {
class SubjectC;
}

namespace COG {

class InverseModelC;
class ConfigModelC;

class InverseInputDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum CCF_CurrControlFocus : long { CCF_FROM = 100, CCF_TO = 101 };
    enum LineT : long { LINE_BEARING = 105, LINE_HORIZ_DIST = 106, LINE_DIFF_HEIGHT = 107, LINE_SLOPE_DIST = 108,
                        LINE_GRADE = 109, LINE_DIFF_EASTING = 110, LINE_DIFF_NORTHING = 111 };

    InverseInputDialogC();

    void BuildDialog();
    void RefreshControls() override;
    void UpdateData() override;
    void ResetResultControls();
    void MoveFocusToCtrl(long focus);
    void ChangePrompDistanceType();
    void OnChildFocusGot(unsigned short id) override;
    // The coordinate order puts the northing or the easting difference
    // first; the bearing's label follows the horizontal angle format.
    void OnCoordOrderChanged(unsigned short event, unsigned long parameter);
    void OnHorizAngleFormatChanged(unsigned short event, unsigned long parameter);
    // A point line's measuring screen closed: both lines list the job's
    // points again and the model takes the lines' points.
    void OnSurveyClosed(unsigned short event, unsigned long code);

    OBS::SubjectC* GetFromChangeSubject() const;
    OBS::SubjectC* GetToChangeSubject() const;
    ABL::DataManagementPointCtrlC* GetFromPointDataManagementCtrl() const { return m_from; }
    ABL::DataManagementPointCtrlC* GetToPointDataManagementCtrl() const { return m_to; }
    GUI::ComboLineCtrlC* GetResultLine(LineT line) const;
    // The calculation model's settings, made when it has none.
    ConfigModelC* GetConfigModel() const;

protected:
    void OnShown(bool shown) override;

private:
    InverseModelC* Model() const;
    void AddDifferenceLines();
    // F5 on the point lines measures in survey mode 3 when the settings'
    // survey option is on, else in mode 2.
    void OfferSurvey();

    ABL::DataManagementPointCtrlC* m_from = nullptr;
    ABL::DataManagementPointCtrlC* m_to = nullptr;
    GUI::ComboLineCtrlC* m_results[7] = {};
    long m_focus = CCF_FROM;
    OBS::ObserverC m_coordOrder;
    OBS::ObserverC m_angleFormat;
    OBS::MultipleObserverC m_surveyClosed;
};

class InverseInputControllerC : public GUI::ControllerC {
public:
    static constexpr long DLG_INPUT = 20;

    InverseInputControllerC();

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    InverseInputDialogC* GetDialog() const { return m_dialog; }
    // IVE_OK, IVE_NO_FROM or IVE_NO_TO (message 5510, the focus on the from line).
    [[nodiscard]] long Validate();
    void UpdateData();
    // true: empty the result lines; false: show the model.
    void InitFromModel(bool reset);
    void OnControllerActivated() override;

private:
    InverseInputDialogC* m_dialog;
};

} // namespace COG
