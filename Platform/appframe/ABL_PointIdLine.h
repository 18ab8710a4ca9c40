#pragma once
// The framework's point id line (combo line 150): the point id of a
// point-id model (a survey model among them), shown and edited on a
// screen's page.
//
// Decisions of this stand-in:
// - SetModel takes a PointIdModelC only. The line shows the model's id and
//   follows its point-id subject, except while the user edits the line;
//   ENTER hands the typed id to the model (SetPointId with notify), which
//   then tells its observers.
// - A read-only id (SetPointIdAccessMode) cannot take the focus; otherwise
//   the line takes the user's input.
// - Label token 6970 of the shared texts, at most 16 characters.
#include "appframe/ABL_PointIdModel.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Model.h"

namespace ABL {

class PointIdLineCtrlC : public OBS::CommandC, public GUI::ModelHandlerC, public GUI::ComboLineCtrlC {
public:
    static constexpr long COMBO_LINE_ID = 150;
    static constexpr unsigned short TOK_POINT_ID = 6970;
    static constexpr unsigned short MAX_POINT_ID = 16;

    PointIdLineCtrlC();
    ~PointIdLineCtrlC() override;

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;

private:
    PointIdModelC* Model() const { return dynamic_cast<PointIdModelC*>(GetModel()); }
    void ShowModel();
    void OnPointIdChanged(unsigned short event, unsigned long param);
    void OnTyped(unsigned short event, unsigned long param);

    OBS::ObserverC m_modelObserver;
    OBS::ObserverC m_typedObserver;
};

} // namespace ABL
