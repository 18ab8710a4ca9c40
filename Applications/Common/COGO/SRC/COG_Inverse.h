#pragma once
// The inverse (controller 5000), an input page and a map page: bearing, quadrant, distances, grade and
// the coordinate differences between two points of the measurement job,
// recomputed whenever a point changes, stored on F1.
//
// Heights. Both positions are brought into the active system's local grid
// with orthometric heights before the arithmetic. A height difference is
// computed only when both positions end in one height kind: one whose
// height could not be converted leaves the heights invalid rather than
// mixing an ellipsoidal with an orthometric height.
//
// Storing (F1). Each activation makes a new application record "COGO" of
// type 10021 with "CogoInverseApplSettings" (task "Inverse"); F1 stores a
// point result of the to point (role "PointTo") on it with its
// "CogoInversePointResult", in one transaction: the result is in the job
// whole or not at all. A result is attached only to this activation's
// record: when the record could not be made, F1 refuses with message
// MSG_NO_RUN_RECORD instead of adding to an earlier run's record. A store
// that fails shows MSG_NOT_STORED and the screen stays.
#include "COG_CogoModel.h"
#include "COG_InverseInput.h"
#include "COG_InverseMapView.h"

#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_MultipleObserver.h"
#include "uikit/GUI_TabbedDialog.h"
#include "utilkit/String.h"

namespace COG {

class InverseModelC : public CogoModelC {
public:
    StringC m_fromId;
    StringC m_toId;
    ODM::DbTechnicalPointRefC m_from;
    ODM::DbTechnicalPointRefC m_to;
    double m_bearing = 0.0;
    double m_horizDist = 0.0;
    double m_heightDiff = 0.0;
    double m_slopeDist = 0.0;
    double m_grade = 0.0;
    double m_diffEasting = 0.0;
    double m_diffNorthing = 0.0;
    bool m_heightsValid = false;
    bool m_positionsValid = false;
    bool m_samePosition = false;
    // 10021 the inverse itself; 10022 to 10025 a calculation that opened it.
    unsigned long m_callingApplication = 10021;
    // The record of this activation; null when it could not be made.
    ODM::DbApplicationRefC m_application;
    long m_activeInput = InverseInputDialogC::CCF_FROM;
};

// Results of a calculation.
enum IVE_InvValidationErrors : long {
    IVE_OK = 0,
    IVE_NO_FROM = 1,          // no from point (or the job could not be read)
    IVE_NO_TO = 2,            // no to point
    IVE_DIMENSIONS = 3,       // a position only and a height only
    IVE_NO_HEIGHT_KIND = 4,   // heights only, one of them of no kind
    IVE_CONVERSION = 5,       // a conversion failed and was shown
};

class InverseControllerC : public OBS::CommandC, public GUI::TabbedControllerC {
public:
    static constexpr long CONTROLLER_ID = 5000;
    static constexpr unsigned long APPLICATION_TYPE = 10021;
    // Children: the settings screen (the pages take the first ids).
    static constexpr long CONFIG_CONTROLLER_ID = 10;
    static constexpr unsigned long MSG_CALCULATION_FAILED = 5508;
    static constexpr unsigned long MSG_NOT_STORED = 5514;
    static constexpr unsigned long MSG_NO_RUN_RECORD = 5515;
    static constexpr unsigned short TOK_STORED = 21;

    InverseControllerC();
    ~InverseControllerC() override;

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    InverseModelC* GetInverseModel() const { return dynamic_cast<InverseModelC*>(GetModel()); }
    InverseInputControllerC* GetInputPage() const { return m_input; }
    InverseMapViewControllerC* GetMapPage() const { return m_map; }
    static constexpr int TAB_INPUT = 0;
    static constexpr int TAB_MAP = 1;

    void OnControllerActivated() override;
    void OnF1Pressed() override;
    void OnSHF2Pressed() override;
    void OnControllerClosed(long code) override;
    void OnTabChange(unsigned char newIndex, unsigned char oldIndex) override;

    [[nodiscard]] IVE_InvValidationErrors CalculateResults(bool report);
    [[nodiscard]] bool StoreResults();
    static StringC DetermineQuadrant(double bearing);
    void OnFromToChanged(unsigned short event, unsigned long parameter);

private:
    void CreateRunRecord();
    void SetDefaultPoints();

    InverseInputControllerC* m_input;
    InverseMapViewControllerC* m_map = nullptr;
    OBS::MultipleObserverC m_pointLines;
};

} // namespace COG
