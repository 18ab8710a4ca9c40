#pragma once
// The reference of a run as its maps show it, in the reference's grid:
// - a line with an arrow at its end and its open continuation (the line
//   through its start in its direction, dashed); an arc and the rest of its
//   circle, each with its own line symbol;
// - the line from a position to its foot point on the reference (the line
//   reaching on past its ends, the arc round its circle), the survey's and
//   the stake-out's tracking object 2.
#include "appframe/ABL_GraphicsLayer.h"

#include "GMP_Line.h"
#include "GMP_RefCountPtr.h"
#include "SDI_Position.h"

namespace REF {

class RefLineModelC;

class ReferenceMapC {
public:
    // The reference's style: dashed for the continuation and the foot line.
    static constexpr int LINE_STYLE_DASHED = 1;

    // Empties `layer` and adds the reference of the model's task with its
    // continuation; false (the layer left empty) without a reference.
    [[nodiscard]] static bool DrawReference(ABL::GraphicsLayerC& layer, const RefLineModelC& model);
    // The line from `gridPosition` (a position in the reference's grid) to
    // its foot point on the reference; null when the position has none.
    [[nodiscard]] static GMP::RefCountPtrC<GMP::LineC> FootLine(const RefLineModelC& model,
                                                               const SDI::PositionC& gridPosition);
};

} // namespace REF
