#pragma once
// The intersections (controller 5007), an input page: a new point where
// two lines or circles through job points meet. Methods: 1 bearing-
// bearing, 2 bearing-distance (a line from point 1, a circle around point
// 2), 3 distance-distance, 4 by points (the lines through points 1-2 and
// 3-4); lines may be moved sideways by their offsets. F1 computes and
// opens the result screen (5009) as child 5006, which stores the solution
// or, where a line meets a circle or two circles meet twice, both in turn.
// The method is kept in the configuration set (10023, key 0, version 1:
// one 16-bit value).
//
// Each activation makes an application record "COGO" of type 10023 whose
// generic result holds the method's name as task; the points stored on
// the result screen belong to it.
#include "COG_CogoModel.h"

#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "SDI_Position.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_TabbedDialog.h"
#include "utilkit/String.h"

#include <array>

namespace COG {

class IntersectionInputControllerC;

class IntersectionModelC : public CogoModelC {
public:
    enum MethodT : unsigned short {
        METHOD_BEARING_BEARING = 1, METHOD_BEARING_DISTANCE = 2, METHOD_DISTANCE_DISTANCE = 3, METHOD_POINTS = 4
    };

    // Copies the calculation part (not the configuration set name).
    void CopyIntersection(const IntersectionModelC& other);

    StringC m_configSetName;
    unsigned short m_method = METHOD_BEARING_BEARING;
    std::array<StringC, 4> m_pointIds;
    std::array<ODM::DbTechnicalPointRefC, 4> m_points;
    ODM::DbTechnicalPointRefC m_fifth;
    double m_bearing1 = 0.0;
    double m_bearing2 = 0.0;
    double m_distance1 = 0.0;
    double m_distance2 = 0.0;
    double m_offset1 = 0.0;
    double m_offset2 = 0.0;
    ODM::DbApplicationRefC m_application;
    SDI::PositionC m_solution1;
    SDI::PositionC m_solution2;
    StringC m_defaultCode;
    long m_activeControl = 101;
};

// Results of a calculation; the message and the line that takes the focus
// are IntersectionControllerC::MessageOf and FocusOf.
enum IVE_IntValidationErrors : long {
    IVE_INT_OK = 0,
    IVE_INT_SAME_1_2 = 2,
    IVE_INT_SAME_3_4 = 3,
    IVE_INT_SAME_PLACE = 4,
    IVE_INT_SAME_PLACE_3_4 = 5,
    IVE_INT_HEIGHT_ONLY = 6,
    IVE_INT_NO_POINT = 7,
    IVE_INT_CONVERSION = 8,
    IVE_INT_NO_SOLUTION = 9,
    IVE_INT_OUTSIDE_PROJECTION = 10,
    IVE_INT_OUTSIDE_GEOID = 11,
    IVE_INT_OUTSIDE_GRID_FILE = 12,
    IVE_INT_NOT_COMPUTABLE = 13,
    IVE_INT_ONE_SOLUTION = 14,
    IVE_INT_TWO_SOLUTIONS = 15,
    IVE_INT_ARITHMETIC = 16,
    IVE_INT_CONVERSION_12 = 17,
    IVE_INT_UNEXPECTED = 18, // an answer of the arithmetic it does not give for an intersection
};

class IntersectionMapViewControllerC;

class IntersectionControllerC : public OBS::CommandC, public GUI::TabbedControllerC {
public:
    static constexpr long CONTROLLER_ID = 5007;
    static constexpr unsigned long APPLICATION_TYPE = 10023;
    static constexpr long INPUT_PAGE_ID = 1;
    static constexpr long CONFIG_CONTROLLER_ID = 10; // the pages take the first ids
    static constexpr long RESULT_ID = 5006;
    static constexpr int TAB_INPUT = 0;
    static constexpr int TAB_MAP = 1;
    static constexpr unsigned long CONFIG_KEY = 0;
    static constexpr unsigned long CONFIG_VERSION = 1;

    IntersectionControllerC();
    ~IntersectionControllerC() override;

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    IntersectionModelC* GetIntersectionModel() const { return dynamic_cast<IntersectionModelC*>(GetModel()); }
    IntersectionInputControllerC* GetInputPage() const { return m_input; }
    IntersectionMapViewControllerC* GetMapPage() const { return m_map; }
    void OnTabChange(unsigned char newIndex, unsigned char oldIndex) override;

    void OnControllerActivated() override;
    void OnActiveControllerClosed(long id, long code) override;
    void OnF1Pressed() override;
    void OnSHF2Pressed() override;
    void OnMethodChanged(unsigned short event, unsigned long parameter);

    [[nodiscard]] IVE_IntValidationErrors CalculateResults(bool refreshFirst);
    [[nodiscard]] bool LoadConfigData();
    [[nodiscard]] bool StoreConfigData();
    [[nodiscard]] bool CreateApplicationRecord();

    // The intersection of `method` on the local grid positions p[0..3]
    // with the model's values; S1 and S2 (class 35, sub-class 7, source
    // 30 + method) whatever the answer.
    [[nodiscard]] static IVE_IntValidationErrors Compute(unsigned short method, const std::array<SDI::PositionC, 4>& p,
                                                         const IntersectionModelC& values, unsigned short distanceKind,
                                                         SDI::PositionC& s1, SDI::PositionC& s2);
    // The result of an arithmetic answer.
    static IVE_IntValidationErrors CodeOf(long arithmetic);
    static unsigned long MessageOf(IVE_IntValidationErrors code);
    // The line the focus goes to after `code`; 0: the model's active one.
    static long FocusOf(IVE_IntValidationErrors code);
    // The record task of a method; null outside 1 to 4.
    static const char16_t* TaskOf(unsigned short method);

private:
    void SetDefaultPoints();

    IntersectionInputControllerC* m_input;
    IntersectionMapViewControllerC* m_map = nullptr;
    OBS::ObserverC m_methodLine;
    GUI::ModelHandlerC m_lastResult;
};

} // namespace COG
