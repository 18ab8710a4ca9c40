#pragma once
// The reference of a run as its maps show it, in the reference's grid:
// - a line with an arrow at its end and its open continuation (the line
//   through its start in its direction, dashed); an arc and the rest of its
//   circle, each with its own line symbol;
// - the line from a position to its foot point on the reference (the line
//   reaching on past its ends, the arc round its circle), the survey's and
//   the stake-out's tracking object 2;
// - the job points the reference was defined by, which both maps show
//   beside the points stored in the run.
#include "appframe/ABL_DMPointFilterSetting.h"
#include "appframe/ABL_GraphicsLayer.h"

#include "Api/ODM_DbTechnicalPointRef.h"
#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_RefCountPtr.h"
#include "GMP_SpatialReference.h"
#include "SDI_Position.h"

#include <vector>

namespace REF {

class RefLineModelC;

class ReferenceMapC {
public:
    // The reference's style: dashed for the continuation and the foot line.
    static constexpr int LINE_STYLE_DASHED = 1;

    // Empties `layer` and adds the reference of the model's task with its
    // continuation; false (the layer left empty) without a reference.
    [[nodiscard]] static bool DrawReference(ABL::GraphicsLayerC& layer, const RefLineModelC& model);
    // Adds an element of `geometry` drawn with `symbol` (both taken over).
    static void AddElement(ABL::GraphicsLayerC& layer, GMP::GeometryBaseC* geometry, GUI::SymbolC* symbol);
    // The frame of the reference's coordinates; null without a reference.
    [[nodiscard]] static GMP::RefCountPtrC<GMP::SpatialReferenceC> Frame(const RefLineModelC& model);
    // `gridPosition` (a position in the reference's grid) as a point of the
    // reference's frame.
    [[nodiscard]] static GMP::Point3DC GridPoint(const RefLineModelC& model, const SDI::PositionC& gridPosition);
    // The line from `gridPosition` to its foot point on the reference (of
    // no length when the position lies on it); null when the position has
    // no foot point.
    [[nodiscard]] static GMP::RefCountPtrC<GMP::LineC> FootLine(const RefLineModelC& model,
                                                               const SDI::PositionC& gridPosition);
    // The job points of the reference, when both its start and its end
    // entry hold one: start, end and, for an arc by three points, the
    // second point; none otherwise.
    [[nodiscard]] static std::vector<ODM::DbTechnicalPointRefC> ReferencePoints(const RefLineModelC& model);
    // `filter` shows exactly the points of `uniqueIds`, in point id order.
    static void ShowOnly(ABL::DMPointFilterSettingC& filter, std::vector<unsigned long> uniqueIds);
};

} // namespace REF
