#pragma once
// The computation of a hidden point from the inputs of its model: the
// auxiliary points are brought into a plane (the local grid of the model in
// coordinate systems without a projection, else the active system's grid,
// with the bearings turned from true to grid north by the meridian
// convergence), heights take part by the configuration's rules, the survey
// arithmetic solves the method, and the result goes back to WGS84 with
// coordinate class 35 and the configured standard deviations.
//
// A refusal is shown to the user as a message before the call returns
// false; GetMessage and GetFocusLine then tell which message it was and
// which line of the measurement screen should take the focus. The model's
// hidden point changes only on success.
#include "GBL_HPntPlane.h"
#include "GBL_HiddenPtModel.h"

namespace GBL {

class HPntCalculationC {
public:
    // Lines of the measurement screen a refusal points at.
    static constexpr long LINE_NONE = 0;
    static constexpr long LINE_METHOD = 1;
    static constexpr long LINE_POINT_A = 2;
    static constexpr long LINE_POINT_B = 4;

    // Messages.
    static constexpr unsigned long MSG_POINT_MISSING = 463;
    static constexpr unsigned long MSG_NOT_COMPUTABLE = 464;
    static constexpr unsigned long MSG_NO_SOLUTION = 465;
    static constexpr unsigned long MSG_SAME_POSITION = 466;
    static constexpr unsigned long MSG_NO_LOCAL_GRID = 5511;
    static constexpr unsigned long MSG_OUTSIDE_PROJECTION = 5512;
    static constexpr unsigned long MSG_OUTSIDE_GRID_FILE = 5513;
    static constexpr unsigned long MSG_OUTSIDE_GEOID = 6202;
    static constexpr unsigned long MSG_QUESTIONABLE = 6201;
    static constexpr unsigned long MSG_HEIGHT_MISSING = 6203;
    static constexpr unsigned long TOK_HEIGHT_MISSING_ITEM = 4747;

    // Classification of a computed hidden point.
    static constexpr long COORD_CLASS = 35;
    static constexpr long COORD_SUB_CLASS = 6;
    static constexpr long INSTRUMENT_GROUP = 3;
    // Coordinate sources by method.
    static constexpr long SOURCE_BEARING_DISTANCE = 60;
    static constexpr long SOURCE_DOUBLE_BEARING = 61;
    static constexpr long SOURCE_DOUBLE_DISTANCE = 62;
    static constexpr long SOURCE_CHAINAGE_OFFSET = 63;
    static constexpr long SOURCE_BACKWARD_BEARING_DISTANCE = 64;
    // Coordinate class of points awaiting their post-processing.
    static constexpr long COORD_CLASS_POSTPROCESSING = 40;

    explicit HPntCalculationC(HiddenPtModelC& model) : m_model(model) {}

    [[nodiscard]] bool CalculateHiddenPoint();

    // The message of the last refusal (0 after a success) and the line it
    // points at.
    unsigned long GetMessage() const { return m_message; }
    long GetFocusLine() const { return m_focusLine; }

    // The message of a conversion error of that kind: 21 outside the
    // projection 5512, 61 outside the geoid 6202, 71 outside the grid file
    // 5513, any other 5511.
    static unsigned long ConversionMessage(long errorKind);
    // The message of a failed survey-arithmetic code other than those the
    // computation answers itself: outside the projection 5512, outside the
    // geoid 6202, outside the grid file 5513, any other 464.
    static unsigned long ResultMessage(long code);

private:
    [[nodiscard]] bool refuse(unsigned long message, long focusLine);
    [[nodiscard]] bool toPlane(HPntPlaneC& plane, SDI::PositionC& point, long focusLine);
    [[nodiscard]] bool decideHeights(const SDI::PositionC& a, const SDI::PositionC& b, bool& withHeight);
    [[nodiscard]] long solve(double bearing1, double bearing2, SDI::PositionC a, SDI::PositionC b, bool withHeight,
                             SDI::PositionC& p);
    [[nodiscard]] bool finish(HPntPlaneC& plane, SDI::PositionC& p);
    [[nodiscard]] bool keepUnsolvedForPostProcessing(const SDI::PositionC& a, const SDI::PositionC& b) const;

    HiddenPtModelC& m_model;
    unsigned long m_message = 0;
    long m_focusLine = LINE_NONE;
};

} // namespace GBL
