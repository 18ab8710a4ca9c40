/*
 * Turns geometry objects into chains of map points and paints those chains with a symbol. ChainsOf
 * picks a way by the geometry's kind and passes each vertex through ToMap, which converts it with
 * the projection steps that PrepareSteps sets up. Those steps stay in mutable members and serve as
 * long as the source reference stays the same object, so even the const methods change state and
 * one object is not for two threads at once. ExtentOf and Draw are static and work on finished
 * chains. ReadFromJob stands apart: it wraps a read of the job in a transaction and turns a
 * database error into false.
 */
#include "appframe/ABL_MapDrawing.h"

#include "appframe/ABL_MessageLog.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_Symbol.h"

#include "Api/ODM_DbError.h"

#include "GMP_CoordSysDef.h"
#include "GMP_CircularArc.h"
#include "GMP_Curve.h"
#include "GMP_GeoTransformationSet.h"
#include "GMP_Line.h"
#include "GMP_Multipoint.h"
#include "GMP_Point3D.h"
#include "GMP_ProjectionHelper.h"
#include "GMP_Result.h"
#include "GMP_Segment.h"
#include "GMP_SegmentCollection.h"

#include <cmath>
#include <string>

namespace ABL {

namespace {

constexpr GUI::ColorT c_mapDrawingBlack{0, 0, 0};

} // namespace

// Tries the cheap answers first: an empty point is refused, a view transform takes over
// completely, coordinates that need no conversion are copied, and only the rest runs through the
// projection steps. On the paths without a view, mapPoint is written only when the answer is true.
bool MapDrawingC::ToMap(const GMP::Point3DC& point, const GUI::SpatialReferencePtrT& reference,
                        GUI::MapPointT& mapPoint) const
{
    if (point.IsEmpty()) {
        return false;
    }
    if (m_view != nullptr) {
        // The view gets the raw coordinates with their reference; m_target plays no part on this
        // path.
        return m_view->ToView(point.GetX(), point.GetY(), point.GetZ(), reference, mapPoint);
    }
    // Two projected references of one ellipsoid may differ in their
    // projection, which IsEqual does not look at.
    const bool same = reference.Get() == m_target.Get() ||
                      (reference && reference->GetType() == GMP::SpatialReferenceC::eGeographic &&
                       reference->IsEqual(m_target));
    if (!m_target || !reference || reference->GetType() == GMP::SpatialReferenceC::eUnknown || same) {
        mapPoint = {point.GetX(), point.GetY()};
        return true;
    }
    // The steps are keyed on the reference object, not on equality, so an equal reference in
    // another object prepares them again. A failed preparation is remembered too: a geometry with
    // a thousand points in an unusable reference tries it once, not a thousand times. The active
    // coordinate system is read only while preparing.
    if (m_stepsFrom.Get() != reference.Get()) {
        m_stepsFrom = reference;
        m_stepsReady = PrepareSteps(reference);
    }
    // Project converts in place, so the steps work on a copy and the caller's point keeps its
    // coordinates. The copy must carry the source reference, which is where the first step starts.
    GMP::Point3DC converted(point.GetX(), point.GetY(), point.GetZ());
    if (!m_stepsReady || GMP::Failed(converted.SetSpatialReference(reference))) {
        return false;
    }
    // Each step leaves the point in the reference from which the next one starts, so their order
    // in m_steps matters.
    for (GMP::ProjectionHelperC& step : m_steps) {
        if (GMP::Failed(step.Project(converted))) {
            return false;
        }
    }
    mapPoint = {converted.GetX(), converted.GetY()};
    return true;
}

// Fills m_steps with one or two conversions, to be run in order. On false, steps may be left over
// in the vector; ToMap does not run them because m_stepsReady is then false.
bool MapDrawingC::PrepareSteps(const GUI::SpatialReferencePtrT& reference) const
{
    m_steps.clear();
    // A reference of the job's local datum goes through the job's system
    // (the active one) into WGS84, shifting the datum, and from there into
    // the target, a plane laid on WGS84 coordinates.
    const GMP::RefCountPtrC<GMP::CoordSysDefI> active = GMP::GetActiveCoordSysDef();
    const GMP::GeoTransformationSetC* set = active ? active->GetGeoTransformationSet() : nullptr;
    // The way through the job's system needs both ends of its transformation set and a source
    // whose datum kind is not 0; anything else takes the general way below.
    if (set != nullptr && set->GetFromSpatialReference() && set->GetToSpatialReference() &&
        reference->GetDatumKind() != GMP::SpatialReferenceC::GeodeticDatumKindT{0}) {
        GMP::RefCountPtrC<GMP::SpatialReferenceC> wgs84 = new GMP::GeographicCoordinateSystemC();
        // Only a failure of this first step falls back to the general way. Once it fits, a failure
        // of the second step is final.
        if (GMP::Succeeded(m_steps.emplace_back().Init(reference, wgs84, *set))) {
            return GMP::Succeeded(m_steps.emplace_back().Init(wgs84, m_target, GMP::GeoTransformationSetC()));
        }
        m_steps.clear(); // not of the job's datum: as any other reference
    }
    // A conversion runs through one projection: from a grid it goes to the
    // geographic coordinates of the grid's own datum first.
    GUI::SpatialReferencePtrT from = reference;
    // A grid source gets two steps, grid to geographic and geographic to target; a geographic
    // source skips this block and gets the last step alone. The ellipsoid and datum kind are
    // copied from the grid so that this first step changes the projection and nothing else.
    if (reference->GetType() == GMP::SpatialReferenceC::eProjected) {
        GMP::RefCountPtrC<GMP::SpatialReferenceC> geographic = new GMP::GeographicCoordinateSystemC();
        if (GMP::Failed(geographic->SetReferenceEllipsoid(reference->GetReferenceEllipsoid())) ||
            GMP::Failed(geographic->SetDatumKind(reference->GetDatumKind())) ||
            GMP::Failed(m_steps.emplace_back().Init(reference, geographic, GMP::GeoTransformationSetC()))) {
            return false;
        }
        from = geographic;
    }
    return GMP::Succeeded(m_steps.emplace_back().Init(from, m_target, GMP::GeoTransformationSetC()));
}

// The order of the casts matters: the full circle is tested before the general curve, because its
// start and end coincide and as a plain curve without tolerance it would shrink to a point. Each
// segment of a collection makes its own chain, so three straight segments give three chains of two
// vertices. A kind not handled here gives no chains.
std::vector<MapDrawingC::ChainT> MapDrawingC::ChainsOf(const GMP::GeometryBaseC& geometry, double tolerance) const
{
    std::vector<ChainT> chains;
    // Only a GeometryC brings a spatial reference. For anything else the reference is null, and
    // without a view ToMap then takes the coordinates as they stand.
    const auto* whole = dynamic_cast<const GMP::GeometryC*>(&geometry);
    const GUI::SpatialReferencePtrT reference = whole != nullptr ? whole->GetSpatialReference() : nullptr;
    // A chain of the points given that convert; a point that does not
    // breaks nothing but is left out.
    const auto chainOf = [&](std::initializer_list<const GMP::Point3DC*> points) {
        ChainT chain;
        for (const GMP::Point3DC* point : points) {
            GUI::MapPointT mapPoint;
            if (point != nullptr && ToMap(*point, reference, mapPoint)) {
                chain.push_back(mapPoint);
            }
        }
        if (!chain.empty()) {
            chains.push_back(std::move(chain));
        }
    };
    // A curve from its start to its end; a curved one (anything but a
    // straight line) with a tolerance followed piece by piece, each piece
    // halved until its middle lies within the tolerance of its chord.
    const auto curveChain = [&](const GMP::CurveC& curve) {
        const double length = curve.GetLength();
        // Written as a negated comparison so that a length that is not a number also ends here,
        // with the chord, instead of entering the halving.
        if (tolerance <= 0.0 || dynamic_cast<const GMP::LineC*>(&curve) != nullptr || !(length > 0.0)) {
            chainOf({curve.GetFromPoint(), curve.GetToPoint()});
            return;
        }
        // Answers in target coordinates, so the tolerance is compared after the conversion and
        // bending caused by the projection counts as well.
        const auto at = [&](double station, GUI::MapPointT& mapPoint) {
            GMP::Point3DC point;
            return GMP::Succeeded(curve.ComputePointAlongCurve(station, 0.0, point, GMP::CurveC::eProjAlongCurve,
                                                               GMP::CurveC::eExtNone)) &&
                   ToMap(point, reference, mapPoint);
        };
        ChainT chain;
        GUI::MapPointT start;
        // A curve that gives no point at its stations is still shown by its chord. The same holds
        // for the first pieces below; the half-built chain is then dropped.
        if (!at(0.0, start)) {
            chainOf({curve.GetFromPoint(), curve.GetToPoint()});
            return;
        }
        chain.push_back(start);
        // Pieces still to draw, the next one last: (from, to) stations, depth.
        struct PieceT {
            double from, to;
            GUI::MapPointT end;
            int depth;
        };
        // An S-shaped curve can have its middle exactly on its chord and would pass for straight
        // if tested as a whole; starting from four pieces catches that.
        constexpr int FIRST_PIECES = 4;
        // Bounds the work when the tolerance cannot be met: the shortest piece is the length
        // divided by 4 * 2^14, that is 65536.
        constexpr int MOST_HALVINGS = 14;
        std::vector<PieceT> pieces;
        // Pushed from the far end so that the first piece is on top: a length of 100 gives 75-100,
        // 50-75, 25-50 and, taken first, 0-25.
        for (int i = FIRST_PIECES; i > 0; --i) {
            GUI::MapPointT end;
            const double to = length * i / FIRST_PIECES;
            if (!at(to, end)) {
                chainOf({curve.GetFromPoint(), curve.GetToPoint()});
                return;
            }
            pieces.push_back({length * (i - 1) / FIRST_PIECES, to, end, 0});
        }
        while (!pieces.empty()) {
            const PieceT piece = pieces.back();
            pieces.pop_back();
            // Pieces come off in curve order, so the last vertex drawn is where this piece begins.
            // The reference is valid only until the chain grows.
            const GUI::MapPointT& begin = chain.back();
            const double middle = (piece.from + piece.to) / 2;
            GUI::MapPointT onCurve;
            // With a chord from (0,0) to (10,0), a curve point at (5,0.8) and a tolerance of 0.5,
            // the distance 0.8 is too large and the piece is split. A middle that cannot be
            // computed leaves the piece as its chord.
            if (piece.depth < MOST_HALVINGS && at(middle, onCurve) &&
                std::hypot(onCurve.x - (begin.x + piece.end.x) / 2, onCurve.y - (begin.y + piece.end.y) / 2) >
                    tolerance) {
                // The far half goes in first so that the near half is taken next; swapped, the
                // chain would run out of order.
                pieces.push_back({middle, piece.to, piece.end, piece.depth + 1});
                pieces.push_back({piece.from, middle, onCurve, piece.depth + 1});
                continue;
            }
            chain.push_back(piece.end);
        }
        chains.push_back(std::move(chain));
    };
    if (const auto* point = dynamic_cast<const GMP::Point3DC*>(&geometry)) {
        chainOf({point});
    } else if (const auto* multipoint = dynamic_cast<const GMP::MultipointC*>(&geometry)) {
        for (uint32_t i = 0; i < multipoint->GetPointCount(); ++i) {
            chainOf({multipoint->GetPoint(i)});
        }
    } else if (const auto* segments = dynamic_cast<const GMP::SegmentCollectionC*>(&geometry)) {
        for (uint32_t i = 0; i < segments->GetSegmentCount(); ++i) {
            GMP::RefCountPtrC<GMP::SegmentC> segment;
            // A segment that cannot be fetched is passed over and the others are still drawn.
            if (GMP::Succeeded(segments->GetSegment(i, segment)) && segment) {
                curveChain(*segment);
            }
        }
    } else if (const auto* arc = dynamic_cast<const GMP::CircularArcC*>(&geometry); arc != nullptr && IsFullCircle(*arc)) {
        // Round from its start to the opposite point and back.
        const GMP::Point3DC& start = *arc->GetFromPoint();
        const GMP::Point3DC& centre = *arc->GetCenterPoint();
        // The start mirrored through the centre: centre (10,5) and start (13,5) give (7,5). The
        // height stays that of the start.
        const GMP::Point3DC opposite = [&] {
            GMP::Point3DC point(start);
            point.SetCoords(2 * centre.GetX() - start.GetX(), 2 * centre.GetY() - start.GetY(), start.GetZ());
            return point;
        }();
        if (tolerance <= 0.0) {
            // Its extent: the four points where it crosses the axes.
            const double radius = std::hypot(start.GetX() - centre.GetX(), start.GetY() - centre.GetY());
            // Copies of the centre, each moved along one axis: centre (10,5) with radius 3 gives
            // (13,5), (10,8), (7,5) and (10,2). They are computed in the circle's own reference
            // and converted afterwards.
            std::vector<GMP::Point3DC> axes(4, centre);
            axes[0].SetX(centre.GetX() + radius);
            axes[1].SetY(centre.GetY() + radius);
            axes[2].SetX(centre.GetX() - radius);
            axes[3].SetY(centre.GetY() - radius);
            chainOf({&axes[0], &axes[1], &axes[2], &axes[3]});
            return chains;
        }
        // Both halves keep the arc's sense of rotation, so together they go round once; with the
        // sense reversed in one, the same half would be drawn twice.
        for (const auto& [from, to] : {std::pair{&start, &opposite}, std::pair{&opposite, &start}}) {
            GMP::CircularArcC half(arc->GetSpatialReference());
            if (GMP::Succeeded(half.Create(*from, *to, centre, arc->IsClockwise()))) {
                curveChain(half);
            }
        }
    } else if (const auto* curve = dynamic_cast<const GMP::CurveC*>(&geometry)) {
        curveChain(*curve);
    }
    return chains;
}

// A start on the centre would be a circle of radius zero and is refused. ChainsOf dereferences the
// start and the centre without a test of its own, relying on the null checks here.
bool MapDrawingC::IsFullCircle(const GMP::CircularArcC& arc)
{
    const GMP::Point3DC* from = arc.GetFromPoint();
    const GMP::Point3DC* to = arc.GetToPoint();
    const GMP::Point3DC* centre = arc.GetCenterPoint();
    return from != nullptr && to != nullptr && centre != nullptr && !centre->IsEmpty() && *from == *to &&
           !(*from == *centre);
}

GUI::MapExtentT MapDrawingC::ExtentOf(const std::vector<ChainT>& chains)
{
    GUI::MapExtentT extent;
    for (const ChainT& chain : chains) {
        for (const GUI::MapPointT& point : chain) {
            extent.Include(point);
        }
    }
    return extent;
}

// The symbol's class decides: text is written at the vertices in place of any line, an icon draws
// circles only, and every other symbol, or none, draws lines.
void MapDrawingC::Draw(GUI::MapDialogC& map, const std::vector<ChainT>& chains, const GUI::SymbolC* symbol)
{
    const auto* text = dynamic_cast<const GUI::TextSymbolC*>(symbol);
    const bool icon = dynamic_cast<const GUI::PointSymbolIconC*>(symbol) != nullptr;
    const GUI::ColorT& color = symbol != nullptr ? symbol->GetColor() : c_mapDrawingBlack;
    for (const ChainT& chain : chains) {
        if (text != nullptr) {
            const int width = GUI::CanvasC::TextWidth(text->GetText().View());
            // Anchor 1 shifts the text back by half its size: width 40 and offset 4 give dx = 4 -
            // 20 = -16.
            const int dx = text->GetOffsetX() - (text->GetAnchor() == 1 ? width / 2 : 0);
            const int dy = text->GetOffsetY() - (text->GetAnchor() == 1 ? GUI::CanvasC::LineHeight() / 2 : 0);
            for (const GUI::MapPointT& point : chain) {
                if (text->GetFill()) {
                    map.TextOn(point, text->GetText(), color, text->GetBackgroundColor(), dx, dy);
                } else {
                    map.Text(point, text->GetText(), color, dx, dy);
                }
            }
            continue;
        }
        // A chain of one vertex has no line to show it, so it gets a circle whatever the symbol.
        if (chain.size() == 1 || icon) {
            for (const GUI::MapPointT& point : chain) {
                map.Circle(point, icon ? 3 : 2, color);
            }
        }
        if (!icon) {
            for (std::size_t i = 1; i < chain.size(); ++i) {
                map.Line(chain[i - 1], chain[i], color);
            }
        }
    }
}

// Only database errors become false; any other exception passes on to the caller. What `read` had
// gathered before the error stays as it is, so a false answer can come with partial data.
bool MapDrawingC::ReadFromJob(const char* what, const std::function<void()>& read)
{
    try {
        TransactionManagerC transaction;
        transaction.Begin(false, true);
        read();
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        LogMessage(("Map: the job's " + std::string(what) + " could not be read: " + error.what()).c_str());
        return false;
    }
    return true;
}

} // namespace ABL
