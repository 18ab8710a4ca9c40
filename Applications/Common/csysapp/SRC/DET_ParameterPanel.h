#pragma once
// Panel 2: the parts of the system from the coordinate-system database's
// lists: a classic 3D system's ellipsoid, projection, geoid and grid
// models, a two-step system's datum transformation, ellipsoid, projection
// and geoid model, a one-step system's geoid model. A customised
// projection of a kind with a standard ellipsoid sets that ellipsoid (made
// in the database when it is missing) and fixes the ellipsoid line. F1
// checks the files and the geoid and preloads the pairs of a stored
// transformation of the same name.
//
// A picked system's datum or projection can be its own part parked under
// "~" and its id for another system's store (its name is that system's
// now). The lists leave parked records out, one rule for every line and
// system: a parked record is no part to offer by name to other systems.
// The panel offers the model's parked part on its line as one more item,
// chosen at load and shown by the system's name (as the begin panel names
// a parked transformation); left chosen, the part stays the model's.
// Another item chosen replaces it, and the none entry is then no datum or
// projection (F1 refuses none).
#include "DET_DetCrdSysModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"

#include <memory>

namespace ABL {
class CommonDbListLineC;
}
namespace ODM {
class DbTransformationFilterListC;
class DbTrfStatusFilterC;
class DbTrfKindFilterC;
class DbPrjStatusFilterC;
}

namespace DET {

struct StandardEllipsoidT {
    const char16_t* name;
    double semiMajorAxis;
    double flattening;
};

// The standard ellipsoid of a customised projection kind, or null.
const StandardEllipsoidT* StandardEllipsoidOf(long customisedKind);

class ParameterDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    ParameterDialogC(unsigned long textAppId, DetCrdSysModelC* model);
    ~ParameterDialogC() override;
    ParameterDialogC(const ParameterDialogC&) = delete;
    ParameterDialogC& operator=(const ParameterDialogC&) = delete;

    virtual void LoadFromModel();
    virtual bool StoreToModel();
    void OnDialogActivated() override;

    // Null for a line the system's kind does not have.
    ABL::CommonDbListLineC* GetDatumLine() const { return m_datum; }
    ABL::CommonDbListLineC* GetEllipsoidLine() const { return m_ellipsoid; }
    ABL::CommonDbListLineC* GetProjectionLine() const { return m_projection; }
    ABL::CommonDbListLineC* GetGeoidLine() const { return m_geoid; }
    ABL::CommonDbListLineC* GetGridLine() const { return m_grid; }

private:
    DetCrdSysModelC* Model() const { return dynamic_cast<DetCrdSysModelC*>(GetModel()); }
    void OnProjectionChanged(unsigned short event, unsigned long parameter);
    void projectionChanged();
    ABL::CommonDbListLineC* addLine(long id, unsigned short label);

    unsigned long m_text;
    std::unique_ptr<ODM::DbTrfStatusFilterC> m_datumStatus;
    std::unique_ptr<ODM::DbTrfKindFilterC> m_datumKind;
    std::unique_ptr<ODM::DbTransformationFilterListC> m_datumFilter;
    std::unique_ptr<ODM::DbPrjStatusFilterC> m_projectionFilter;
    ABL::CommonDbListLineC* m_datum = nullptr;
    ABL::CommonDbListLineC* m_ellipsoid = nullptr;
    ABL::CommonDbListLineC* m_projection = nullptr;
    ABL::CommonDbListLineC* m_geoid = nullptr;
    ABL::CommonDbListLineC* m_grid = nullptr;
    OBS::ObserverC m_projectionObserver;
};

class ParameterPanelControllerC : public GUI::ControllerC {
public:
    static constexpr long DLG_PARAMETER = 0;

    ParameterPanelControllerC(unsigned long textAppId, DetCrdSysModelC* model);

    ParameterDialogC* GetParameterDialog() const { return dynamic_cast<ParameterDialogC*>(GetDialog(DLG_PARAMETER)); }
    DetCrdSysModelC* Model() const { return dynamic_cast<DetCrdSysModelC*>(GetModel()); }

    void OnF1Pressed() override;
    void OnSHF6Pressed() override { (void)Close(GUI::EC_KEY_QUIT, false); }
    bool ConfirmClose(bool) override { return true; }

private:
    bool checkGeoid();
    bool checkGrid();
    void focus(GUI::BaseCtrlC* line);
};

} // namespace DET
