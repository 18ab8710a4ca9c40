/*
 * Fills the header and point records of the set-out kinds with example values and tells which of
 * the common point fields a kind uses. Each InitDefaults runs its base class version first and
 * then adds the values of its own kind, so a new record is complete after one call. The values are
 * recognisable samples, not zeros or measurements, and real data has to replace them. The
 * UsesField methods list only what a kind leaves out, so a field added later counts as used until
 * it is listed.
 */
#include "WYM_DbSetoutRecords.h"

namespace WYM {

void DbStringlineHeaderAccessorC::InitDefaults()
{
    // The base goes first, so that a value set by both ends up as the one given here. The other
    // InitDefaults methods in this file keep the same order.
    DbHeaderAccessorC::InitDefaults();
    SetStringlineName(u"MyStringline");
    SetStringlineTask(u"MyStringline");
}

void DbXSlopeHeaderAccessorC::InitDefaults()
{
    DbHeaderAccessorC::InitDefaults();
    SetLeftStringlineName(u"MyLeftStringline");
    SetRightStringlineName(u"MyRightStringline");
    SetCrossSlopeTask(u"MyXSlope");
}

void DbSlopeHeaderAccessorC::InitDefaults()
{
    DbHeaderAccessorC::InitDefaults();
    SetSecondLineName(u"2ndStringline");
    SetHingeName(u"MyHingeStringline");
    SetSlopeTask(u"MySlope");
}

// A crown has a middle stringline besides the left and right ones that the cross slope header also
// names.
void DbCrownHeaderAccessorC::InitDefaults()
{
    DbHeaderAccessorC::InitDefaults();
    SetLeftStringlineName(u"MyLeftStringline");
    SetRightStringlineName(u"MyRightStringline");
    SetMiddleStringlineName(u"MyMiddleStringline");
    SetCrownTask(u"MyCrown");
}

void DbLayerHeaderAccessorC::InitDefaults()
{
    DbHeaderAccessorC::InitDefaults();
    SetLayerName(u"MyLayer");
    SetLayerTask(u"LayerTask");
    SetLeftStringlineName(u"MyLeftStringline");
    SetRightStringlineName(u"MyRightStringline");
}

void DbDTMHeaderAccessorC::InitDefaults()
{
    DbHeaderAccessorC::InitDefaults();
    SetDTMJobName(u"MyDTMJob");
    SetDTMTask(u"DTMTask");
}

void DbStringlinePointsAccessorC::InitDefaults()
{
    DbPointsAccessorC::InitDefaults();
    // The height difference and the offset get the same 12.45, so a mix-up of the two does not
    // show in a record that holds only defaults.
    SetHeightDiffStringline(12.45);
    SetOffsetStringline(12.45);
    SetStringlineName(u"MyStringline");
}

void DbXSlopePointsAccessorC::InitDefaults()
{
    DbPointsAccessorC::InitDefaults();
    SetHeightDiffRefStringline(12.45);
    SetHeightDiffRightStringline(12.45);
    SetHeightDiffLeftStringline(12.45);
    SetHeightDiffCrossSlope(12.45);
    SetOffsetCrossSlope(12.45);
    SetRefStringlineName(u"MyStringline");
    SetCrossSlopeTask(u"MyXSlope");
    SetCrossSlopeRatio(1.5408053219380187);
    SetCrossSlopeWidth(3.5);
    SetLeftStringlineName(u"MyLeftStringline");
    SetOffsetLeftStringline(12.45);
    SetRightStringlineName(u"MyRightStringline");
    SetOffsetRightStringline(12.45);
    SetSquareOffset(12.45);
}

void DbSlopePointsAccessorC::InitDefaults()
{
    DbPointsAccessorC::InitDefaults();
    SetSecondLineName(u"2ndStringLine");
    SetCurrentRatio(0.4662004662004662);
    SetHeightDiffSecondLine(12.45);
    SetHeightDiffSlope(12.45);
    SetHingeHeightDiff(12.45);
    SetHingeName(u"MyHingeStringline");
    SetHingeOffset(12.45);
    SetOffsetSlope(12.45);
    SetSlopeDistToHinge(12.45);
    SetSlopeTask(u"MySlope");
    SetSlopeRatio(0.5);
    SetSquareOffset(12.45);
    SetTravelerHeights(1);
    SetOffsetSecondLine(12.45);
    SetDefHingeAbsOffset(1.234);
    SetDefHingeAbsHeight(340);
    SetDefHingeRelHeight(1.234);
    // This is a text, not a flag, despite the setter's name.
    SetSlopeManual(u"Design");
}

// Leaves out the design point altogether: easting, northing and both heights. The layer and
// terrain model kinds drop only easting and northing, so F_DESIGN_POINT_ELL_HEIGHT gives false
// here and true there.
bool DbSlopePointsAccessorC::UsesField(FieldT field) const
{
    switch (field) {
    case F_DESIGN_POINT_EASTING:
    case F_DESIGN_POINT_ELL_HEIGHT:
    case F_DESIGN_POINT_NORTHING:
    case F_DESIGN_POINT_ORTHO_HEIGHT:
        return false;
    default:
        return true;
    }
}

void DbCrownPointsAccessorC::InitDefaults()
{
    DbPointsAccessorC::InitDefaults();
    // The active side is stored as text. The active ratio below equals both the left and the right
    // ratio further down, so the sample record agrees with itself whichever side is named.
    SetActiveCrossSlope(u"Left");
    SetActiveCrossSlopeRatio(1.5408053219380187);
    SetHeightDiffRightStringline(12.45);
    SetHeightDiffLeftStringline(12.45);
    SetHeightDiffMiddleStringline(12.45);
    SetHeightDiffCrown(12.45);
    SetLeftStringlineName(u"MyLeftStringline");
    SetRightStringlineName(u"MyRightStringline");
    SetMiddleStringlineName(u"MyMiddleStringline");
    SetLeftCrossSlopeHeightDiff(12.45);
    SetLeftCrossSlopeRatio(1.5408053219380187);
    SetLeftCrossSlopeWidth(12.45);
    SetRightCrossSlopeHeightDiff(12.45);
    SetRightCrossSlopeRatio(1.5408053219380187);
    SetRightCrossSlopeWidth(12.45);
    SetOffsetLeftStringline(12.45);
    SetOffsetRightStringline(12.45);
    SetOffsetMiddleStringline(12.45);
}

void DbLayerPointsAccessorC::InitDefaults()
{
    DbPointsAccessorC::InitDefaults();
    SetHeightDiffRightStringline(12.45);
    SetHeightDiffLeftStringline(12.45);
    SetLayerHeightDiff(12.45);
    SetLeftStringlineName(u"MyLeftStringline");
    SetOffsetFromLayer(12.45);
    SetOffsetLeftStringline(12.45);
    SetOffsetRightStringline(12.45);
    SetRightStringlineName(u"MyRightStringline");
    SetSquareOffset(12.45);
    SetCrossSlopeRatio(1.5408053219380187);
}

// Drops the stake fields, the deltas, the chainage increment and the defined chainage, but keeps
// the current chainage and the centre line fields, which a terrain model point does not use.
bool DbLayerPointsAccessorC::UsesField(FieldT field) const
{
    switch (field) {
    case F_CHAINAGE_INCREMENT:
    case F_DEFINED_CHAINAGE:
    case F_DELTA_CHAINAGE:
    case F_DELTA_HEIGHT:
    case F_DELTA_OFFSET:
    case F_DESIGN_POINT_EASTING:
    case F_DESIGN_POINT_NORTHING:
    case F_STAKE_HEIGHT_DIFF:
    case F_STAKE_OFFSET:
    case F_STAKE_DIFF_1D:
    case F_STAKE_DIFF_2D:
    case F_STAKE_DIFF_3D:
    case F_STAKE_DIFF_EASTING:
    case F_STAKE_DIFF_HEIGHT:
    case F_STAKE_DIFF_NORTHING:
        return false;
    default:
        return true;
    }
}

void DbDTMPointsAccessorC::InitDefaults()
{
    DbPointsAccessorC::InitDefaults();
    SetDTMHeight(340);
    SetDTMHeightDiff(12.45);
    SetDTMName(u"MyDTM");
    SetFlowDirection(54);
    SetFlowRatio(0.4662004662004662);
}

namespace {

// The one list for both terrain model kinds, so a change here alters first-surface and
// second-surface points together. It holds the 15 fields that the layer kind drops and 7 more for
// the centre line and the current chainage: F_CURRENT_CHAINAGE is true for a layer point and false
// here. It stands outside the classes because the two accessors share it without one deriving from
// the other's rule.
bool usesDtmField(DbPointsAccessorC::FieldT field)
{
    using P = DbPointsAccessorC;
    switch (field) {
    case P::F_CENTRE_LINE_RADIUS:
    case P::F_CENTRE_LINE_TANGENT:
    case P::F_CENTRE_LINE_TYPE:
    case P::F_CHAINAGE_INCREMENT:
    case P::F_CURRENT_CHAINAGE:
    case P::F_DEFINED_CHAINAGE:
    case P::F_DELTA_CHAINAGE:
    case P::F_DELTA_HEIGHT:
    case P::F_DELTA_OFFSET:
    case P::F_DESIGN_POINT_EASTING:
    case P::F_DESIGN_POINT_NORTHING:
    case P::F_HEIGHT_DIFF_CENTRE_LINE:
    case P::F_NEAREST_TANGENT_POINT:
    case P::F_OFFSET_CENTRE_LINE:
    case P::F_STAKE_HEIGHT_DIFF:
    case P::F_STAKE_OFFSET:
    case P::F_STAKE_DIFF_1D:
    case P::F_STAKE_DIFF_2D:
    case P::F_STAKE_DIFF_3D:
    case P::F_STAKE_DIFF_EASTING:
    case P::F_STAKE_DIFF_HEIGHT:
    case P::F_STAKE_DIFF_NORTHING:
        return false;
    default:
        return true;
    }
}

} // namespace

bool DbDTMPointsAccessorC::UsesField(FieldT field) const
{
    return usesDtmField(field);
}

// Uses the setters of the second surface, with the same sample numbers as the first; only the name
// tells the two sets of defaults apart.
void Db2ndDTMPointsAccessorC::InitDefaults()
{
    DbPointsAccessorC::InitDefaults();
    SetSecondDTMHeight(340);
    SetSecondDTMHeightDiff(12.45);
    SetSecondDTMName(u"My2ndDTM");
    SetSecondDTMFlowDirection(54);
    SetSecondDTMFlowRatio(0.4662004662004662);
}

bool Db2ndDTMPointsAccessorC::UsesField(FieldT field) const
{
    // A second-surface point carries the same fields as a first-surface one.
    return usesDtmField(field);
}

} // namespace WYM
