#pragma once
// The traverse (controller 5003), an input page: a new point from a From
// point, a direction and a horizontal distance, with an offset across the
// direction. The direction is an azimuth typed in (method 0) or an angle
// turned at the From point from the direction to the To point, the
// backsight (method 1). F1 opens the result screen (5008) as child 500:
// its stored point becomes the next From point; F3 as child 501 stores a
// side shot and keeps the From point. Every stored leg is kept in the
// model. The method is kept in the configuration set (10022, key 0,
// version 1: one 16-bit value).
//
// Each activation makes an application record "COGO" of type 10022 whose
// generic result holds the task "Traverse"; the points stored on the
// result screen belong to it. When it could not be made the result screen
// refuses to store (a point is never attached to an earlier run).
#include "COG_CogoModel.h"

#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "SDI_Position.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_MultipleObserver.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_TabbedDialog.h"
#include "utilkit/String.h"

#include <vector>

namespace COG {

class TraverseInputControllerC;
class TraverseMapViewControllerC;

// One stored leg.
struct TraverseLegC {
    unsigned char m_storeMode = 1; // 1 continued, 2 side shot
    StringC m_fromId;
    StringC m_toId;
    ODM::DbTechnicalPointRefC m_from;
    ODM::DbTechnicalPointRefC m_to;
    ODM::DbTechnicalPointRefC m_calculated;
    double m_direction = 0.0; // the model's azimuth field when stored
    double m_horizDist = 0.0;
    double m_offset = 0.0;
};

class TraverseModelC : public CogoModelC {
public:
    enum MethodT : unsigned short { METHOD_AZIMUTH = 0, METHOD_ANGLE = 1 };
    enum StoreModeT : unsigned char { STORE_CONTINUE = 1, STORE_SIDE_SHOT = 2 };

    // The leg's own direction: the azimuth, or in the angle method the
    // backsight azimuth plus the angle, in [0, 2 pi).
    double Direction() const;
    // Copies the calculation part (not the configuration set name).
    void CopyTraverse(const TraverseModelC& other);

    StringC m_configSetName;
    StringC m_fromId;
    StringC m_toId;
    StringC m_furtherId;
    ODM::DbTechnicalPointRefC m_from;
    ODM::DbTechnicalPointRefC m_to;
    ODM::DbTechnicalPointRefC m_calculated;
    unsigned short m_method = METHOD_AZIMUTH;
    double m_horizAngle = 0.0;
    double m_azimuth = 0.0; // angle method: the backsight azimuth
    double m_horizDist = 0.0;
    double m_offset = 0.0;
    bool m_directionKnown = false;
    bool m_secondFlag = false;
    ODM::DbApplicationRefC m_application;
    SDI::PositionC m_calculatedPosition;
    StringC m_defaultCode;
    long m_activeControl = 101;
    unsigned char m_storeMode = STORE_CONTINUE;
    std::vector<TraverseLegC> m_legs;
};

// Results of a check or a calculation; the message and the line that
// takes the focus are TraverseControllerC::MessageOf and FocusOf.
enum TVE_TrvValidationErrors : long {
    TVE_OK = 0,
    TVE_NO_FROM = 2,
    TVE_NO_TO = 3,
    TVE_FROM_HEIGHT_ONLY = 4,
    TVE_TO_HEIGHT_ONLY = 5,
    TVE_NOT_COMPUTED = 6,
    TVE_ARITHMETIC = 7,
    TVE_OUTSIDE_PROJECTION = 8,
    TVE_OUTSIDE_GEOID = 9,
    TVE_OUTSIDE_GRID_FILE = 10,
    TVE_NOT_COMPUTABLE = 11,
    TVE_CONVERSION_12 = 12,
};

class TraverseControllerC : public OBS::CommandC, public GUI::TabbedControllerC {
public:
    static constexpr long CONTROLLER_ID = 5003;
    static constexpr unsigned long APPLICATION_TYPE = 10022;
    // Children: the pages take the first ids (the input page 1), so the
    // settings screen takes 10.
    static constexpr long INPUT_PAGE_ID = 1;
    static constexpr long CONFIG_CONTROLLER_ID = 10;
    static constexpr long RESULT_CONTINUE_ID = 500;
    static constexpr long RESULT_SIDE_SHOT_ID = 501;
    static constexpr unsigned long CONFIG_KEY = 0;
    static constexpr unsigned long CONFIG_VERSION = 1;
    static constexpr int TAB_INPUT = 0;
    static constexpr int TAB_MAP = 1;

    TraverseControllerC();
    ~TraverseControllerC() override;

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    TraverseModelC* GetTraverseModel() const { return dynamic_cast<TraverseModelC*>(GetModel()); }
    TraverseInputControllerC* GetInputPage() const { return m_input; }
    TraverseMapViewControllerC* GetMapPage() const { return m_map; }
    void OnTabChange(unsigned char newIndex, unsigned char oldIndex) override;

    void OnControllerActivated() override;
    void OnActiveControllerClosed(long id, long code) override;
    void OnF1Pressed() override;
    void OnF3Pressed() override;
    void OnSHF2Pressed() override;

    [[nodiscard]] TVE_TrvValidationErrors CalculateResultsInverse();
    [[nodiscard]] TVE_TrvValidationErrors CalculateResultsTraverse(bool refreshInputPage);
    [[nodiscard]] bool ValidateResults(bool showMessages);
    [[nodiscard]] bool LoadConfigData();
    [[nodiscard]] bool StoreConfigData();

    // The new point `horizDist` from `from` (local grid) in `direction`
    // with `offset` to the right, by the settings' distance kind and
    // offset switch; codes as CalculateResultsTraverse.
    [[nodiscard]] static TVE_TrvValidationErrors Compute(SDI::PositionC& out, const SDI::PositionC& from,
                                                         double direction, double horizDist, double offset,
                                                         unsigned short distanceKind, bool useOffsets);
    static unsigned long MessageOf(TVE_TrvValidationErrors code);
    // The line the focus goes to after `code`; 0: the active one.
    static long FocusOf(TVE_TrvValidationErrors code);
    // The result code of a conversion error of `kind`.
    static TVE_TrvValidationErrors ConversionCode(long kind);

    void OnFromToChanged(unsigned short event, unsigned long control);
    void OnMethodChanged(unsigned short event, unsigned long parameter);

private:
    void OpenResult(long child);
    void CreateRunRecord();
    void SetDefaultPoints();
    // The selected point of a line as a local grid position.
    [[nodiscard]] TVE_TrvValidationErrors ReadPoint(bool from, SDI::PositionC& grid);

    TraverseInputControllerC* m_input;
    TraverseMapViewControllerC* m_map = nullptr;
    OBS::MultipleObserverC m_pointLines;
    OBS::ObserverC m_methodLine;
    GUI::ModelHandlerC m_lastResult;
};

} // namespace COG
