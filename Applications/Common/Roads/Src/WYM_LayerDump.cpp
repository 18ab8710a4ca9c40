/*
 * Writes the stringlines of a road layer that lie in its surface as 12da text, one super_alignment
 * per path of a stringline's polyline. The constructor does the whole job, and the destructor
 * closes the file. An alignment has a horizontal and a vertical block, both a list of points
 * followed by a list of elements, with an element joining two successive points, so the two
 * functions that write a segment must stay in step. The path offset is shared state and has to be
 * taken before the horizontal block adds the path's length to the running length.
 */
#include "WYM_LayerDump.h"

#include "WYM_Layer.h"
#include "WYM_Stringline.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "GMP_CircularArc.h"
#include "GMP_MultipointCurve.h"
#include "GMP_Parabola2.h"
#include "GMP_Path.h"
#include "GMP_Polyline3D.h"
#include "GMP_Result.h"
#include "GMP_TransitionCurve.h"
#include "utilkit/UTL_TextConvert.h"

#include <cctype>
#include <cstring>

namespace WYM {

namespace {

// Degrees per radian, 180 / pi: a direction of pi / 2 is written as 90.
constexpr double DEGREES = 57.29577951308232;
constexpr const char* FOLDER = "WYM Debug";

} // namespace

// Drops the characters other than letters, digits, '-', '_' and '+', so "Main Rd/2" becomes
// "MainRd2". Names that differ only in dropped characters share one file, and the later dump
// replaces the earlier.
std::string LayerDumpC::FileNameOf(const char* modelName)
{
    if (std::strcmp(modelName, "+++") == 0) {
        return "ppp";
    }
    std::string name;
    for (const char* c = modelName; *c != '\0'; ++c) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // above 127 can have.
        if (std::isalnum(static_cast<unsigned char>(*c)) || *c == '-' || *c == '_' || *c == '+') {
            name += *c;
        }
    }
    return name;
}

// The count is taken without filters because it bounds an index over all stringlines; the surface
// test comes in the loop. A null layer or a file that cannot be opened ends the constructor early,
// with m_path not assigned.
LayerDumpC::LayerDumpC(LayerC* layer)
    : m_layer(layer), m_count(layer != nullptr ? layer->GetStringlineCount(false, false) : 0), m_file(nullptr, &std::fclose)
{
    if (layer == nullptr) {
        return;
    }
    // The folder name is joined on without a separator, so this relies on the startup path ending
    // in one.
    const std::string folder = std::string(BSS::HAL::PathMapC::getStartupPath()) + FOLDER;
    (void)BSS::HAL::PathMapC::makeDir(folder.c_str()); // fails when it exists already
    (void)UTL::UnicodeToAscii(layer->GetFeatureID(), m_modelName);
    const std::string path = folder + "/" + FileNameOf(m_modelName) + ".12da";
    // Binary mode keeps the line ends as a bare \n on Windows too, and "w" empties a dump left
    // from before.
    m_file.reset(std::fopen(path.c_str(), "wb"));
    if (m_file == nullptr) {
        return;
    }
    m_path = path;
    Line("null  -999");
    std::fprintf(m_file.get(), "model \"%s\"\n", m_modelName);
    for (unsigned short i = 0; i < m_count; ++i) {
        StringlineC* stringline = layer->GetStringline(i);
        if (stringline != nullptr && stringline->GetInLayerSurface()) {
            WriteStringline(*stringline);
        }
    }
}

LayerDumpC::~LayerDumpC() = default;

// Needs an open file. The text goes in as an argument, not as the format, so a percent sign in it
// is harmless.
void LayerDumpC::Line(const char* text) { std::fprintf(m_file.get(), "%s\n", text); }

void LayerDumpC::WriteStringline(StringlineC& stringline)
{
    const GMP::RefCountPtrC<GMP::Polyline3DC> polyline = stringline.GetPolyline();
    if (!polyline) {
        return;
    }
    char name[NAME_CHARS];
    (void)UTL::UnicodeToAscii(stringline.GetStringlineName(), name);
    const double startChainage = stringline.GetStartStation().GetChainage().GetDbl();
    // Lengths are counted per stringline, so its first path written has offset 0.
    m_runningLength = 0;
    for (std::uint32_t p = 0; p < polyline->GetPathCount(); ++p) {
        GMP::RefCountPtrC<GMP::PathC> path;
        if (polyline->GetPath(p, path) != GMP::S_OK || !path) {
            continue;
        }
        Line("string super_alignment");
        Line("{");
        // Length of the paths already written. With paths of 100 m and 50 m the offsets are 0 and
        // 100; taken after WriteHorizontal, they would be 100 and 150.
        m_pathOffset = m_runningLength;
        GMP::Polyline2DC single;
        for (std::uint32_t s = 0; s < path->GetSegmentCount(); ++s) {
            GMP::RefCountPtrC<GMP::SegmentC> segment;
            // Both horizontal lists are later read from this copy, so a segment left out here is
            // missing from both and they still match.
            if (path->GetSegment(s, segment) == GMP::S_OK && segment) {
                (void)single.AddSegment(*segment);
            }
        }
        WriteHorizontal(single);
        WriteVertical(polyline->GetVerticalAlignment(), startChainage);
        Line("  spiral_type clothoid");
        std::fprintf(m_file.get(), "  name      \"%s\"\n", name);
        std::fprintf(m_file.get(), "  chainage %.4lf\n", startChainage);
        Line("  breakline line");
        Line(stringline.GetUniqueId() == m_layer->GetCenterlineId() ? "  colour    green" : "  colour    yellow");
        Line("  style     \"1\"");
        Line("}");
    }
}

void LayerDumpC::WriteHorizontal(const GMP::Polyline2DC& path)
{
    for (const char* text : {"  horizontal_data", "  {", "    closed 0", "    data_2d", "    {"}) {
        Line(text);
    }
    const std::uint32_t n = path.GetSegmentCount();
    GMP::RefCountPtrC<GMP::SegmentC> segment;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (path.GetSegment(i, segment) == GMP::S_OK && segment) {
            // Adds to the state WriteStringline reads for the next path, so this function must run
            // exactly once per path.
            m_runningLength += segment->GetLength();
            WriteStartLines(*segment, false, 0);
        }
    }
    // The loop gave only start points; the end of the last segment closes the list, so three lines
    // give four points and three elements. Without the n > 0 test, n - 1 would wrap round to the
    // largest unsigned value.
    if (n > 0 && path.GetSegment(n - 1, segment) == GMP::S_OK && segment) {
        std::fprintf(m_file.get(), "      %.4lf %.4lf\n", segment->GetToPoint()->GetX(), segment->GetToPoint()->GetY());
    }
    for (const char* text : {"    }", "    geometry_data", "    {"}) {
        Line(text);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        if (path.GetSegment(i, segment) == GMP::S_OK && segment) {
            WriteElementLines(*segment, false, 0);
        }
    }
    for (const char* text : {"    }", "    interval", "    {", "      chord_arc 0.02", "      distance  5.0", "    }", "  }"}) {
        Line(text);
    }
}

void LayerDumpC::WriteVertical(const GMP::Polyline2DC* vertical, double c)
{
    for (const char* text : {"  vertical_data", "  {", "    closed 0", "    data_2d", "    {"}) {
        Line(text);
    }
    // A stringline without a vertical alignment still gets the block, with both lists empty.
    const std::uint32_t m = vertical != nullptr ? vertical->GetSegmentCount() : 0;
    GMP::RefCountPtrC<GMP::SegmentC> segment;
    for (std::uint32_t i = 0; i < m; ++i) {
        if (vertical->GetSegment(i, segment) == GMP::S_OK && segment) {
            WriteStartLines(*segment, true, c);
        }
    }
    if (m > 0 && vertical->GetSegment(m - 1, segment) == GMP::S_OK && segment) {
        std::fprintf(m_file.get(), "      %.4lf %.4lf\n", segment->GetToPoint()->GetX() + c, segment->GetToPoint()->GetY());
    }
    for (const char* text : {"    }", "    geometry_data", "    {"}) {
        Line(text);
    }
    for (std::uint32_t i = 0; i < m; ++i) {
        if (vertical->GetSegment(i, segment) == GMP::S_OK && segment) {
            WriteElementLines(*segment, true, c);
        }
    }
    for (const char* text : {"    }", "    interval", "    {", "      chord_arc 0.001", "      distance  5.0", "    }", "  }"}) {
        Line(text);
    }
}

void LayerDumpC::WriteStartLines(const GMP::SegmentC& segment, bool vertical, double c)
{
    const auto point = [&](const GMP::Point3DC& p) {
        // Vertical x values become chainages counted from the start of the current path: with c =
        // 1000 and a path offset of 100, x = 120 is written as 1020. Horizontal points are plain
        // coordinates and ignore c.
        std::fprintf(m_file.get(), "      %.4lf %.4lf\n", vertical ? p.GetX() + c - m_pathOffset : p.GetX(), p.GetY());
    };
    switch (segment.GetGeometryType()) {
    case GMP::GeometryBaseC::eLine:
    case GMP::GeometryBaseC::eCircularArc:
    case GMP::GeometryBaseC::eClothoid:
    case GMP::GeometryBaseC::eParabola2: point(*segment.GetFromPoint()); break;
    case GMP::GeometryBaseC::eMultipointCurve: {
        const auto& curve = static_cast<const GMP::MultipointCurveC&>(segment);
        Line("      //Start multipoint");
        point(*segment.GetFromPoint());
        // The start point plus the vertices: three vertices give four points, matched by the four
        // straights in WriteElementLines.
        for (std::uint32_t i = 0; i < curve.GetPointCount(); ++i) {
            GMP::Point3DC vertex;
            if (curve.GetPoint(i, vertex) == GMP::S_OK) {
                point(vertex);
            }
        }
        Line("      //Last multipoint");
        break;
    }
    // A type not listed writes no point here and no element in WriteElementLines, so the lists
    // stay matched and the element before it runs on to the next point.
    default: break;
    }
}

void LayerDumpC::WriteElementLines(const GMP::SegmentC& segment, bool vertical, double c)
{
    switch (segment.GetGeometryType()) {
    case GMP::GeometryBaseC::eLine:
        Line("      straight");
        Line("      {");
        Line("      }");
        break;
    case GMP::GeometryBaseC::eCircularArc:
        Line("      arc");
        Line("      {");
        std::fprintf(m_file.get(), "        radius %.4lf\n", static_cast<const GMP::CircularArcC&>(segment).GetRadius());
        Line("        major 0");
        Line("      }");
        break;
    case GMP::GeometryBaseC::eClothoid: {
        const auto& spiral = static_cast<const GMP::TransitionCurveC&>(segment);
        const long t = spiral.GetSpiralSubType();
        Line("      spiral");
        Line("      {");
        Line("        type \"clothoid\"");
        if (t == 0 || t == 2) {
            Line("        leading 1");
        } else if (t == 1 || t == 3) {
            Line("        leading 0");
        }
        if (t == 0 || t == 1) {
            Line("        l1 0.0");
            Line("        r1 0.0");
            // The spiral is described from its zero-length end. Subtype 1 has that end last, so it
            // is written backwards: the ends swap, the directions turn by 180 degrees and the
            // radius changes sign. From 90 to 100 degrees with a from radius of 200 gives a1 =
            // -80, a2 = -90 and r2 = -200.
            const double a1 = t == 0 ? spiral.GetFromDir() * DEGREES : spiral.GetToDir() * DEGREES - 180;
            const double r2 = t == 0 ? spiral.GetToRadius() : -spiral.GetFromRadius();
            const double a2 = t == 0 ? spiral.GetToDir() * DEGREES : spiral.GetFromDir() * DEGREES - 180;
            std::fprintf(m_file.get(), "        a1 %.6lf\n", a1);
            std::fprintf(m_file.get(), "        l2 %.4lf\n", spiral.GetLength());
            std::fprintf(m_file.get(), "        r2 %.4lf\n", r2);
            std::fprintf(m_file.get(), "        a2 %.6lf\n", a2);
        }
        Line("      }");
        break;
    }
    case GMP::GeometryBaseC::eParabola2: {
        // Create runs on a copy, which leaves the layer's own segment untouched; the intersection
        // point is read only once it has succeeded.
        GMP::Parabola2C parabola(static_cast<const GMP::Parabola2C&>(segment));
        if (parabola.Create() != GMP::S_OK || parabola.GetPIPoint() == nullptr) {
            break;
        }
        // Must use the same shift as the points in WriteStartLines, or the intersection point
        // would not lie between its curve's ends.
        const double x = vertical ? parabola.GetPIPoint()->GetX() + c - m_pathOffset : parabola.GetPIPoint()->GetX();
        Line("      parabola");
        Line("      {");
        std::fprintf(m_file.get(), "        chainage %.4lf\n", x);
        std::fprintf(m_file.get(), "        height   %.4lf\n", parabola.GetPIPoint()->GetY());
        Line("      }");
        break;
    }
    case GMP::GeometryBaseC::eMultipointCurve: {
        const auto& curve = static_cast<const GMP::MultipointCurveC&>(segment);
        // The <= is deliberate: n vertices after the start point need n + 1 straights, the last
        // one leading to the next segment's start or the closing point.
        for (std::uint32_t i = 0; i <= curve.GetPointCount(); ++i) {
            Line("      straight");
            Line("      {");
            Line("      }");
        }
        break;
    }
    default: break;
    }
}

} // namespace WYM
