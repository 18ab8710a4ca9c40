/*
 * Turns a line id into a new value line for the measuring pages. CreateValueLine looks the id up
 * in one constant table, make builds the class that belongs to the row's kind, and makeOwn covers
 * the rows whose class depends on the id itself. The row's maximum is set last, on the finished
 * line. No state is kept between calls, so each call yields a separate object.
 */
#include "WYM_ValueLineCatalogue.h"

#include "WYM_DefinedChainageLines.h"
#include "WYM_RoadComboLine.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace WYM {

namespace {

// Selects the class in make. LK_OWN stands apart: it says only that makeOwn must choose by id, so
// a new LK_OWN row also needs a case there.
enum LineKindT { LK_DISTANCE, LK_CHAINAGE, LK_DOUBLE, LK_ANGLE_HZ, LK_GRADE, LK_SLOPE, LK_STRING, LK_OWN };

// One row of the table. The kind decides how much of the row is used: an LK_OWN row passes on only
// its id and maximum.
struct LineRowT {
    // Search key and also the id handed to a plain line, so it must be unique; with a duplicate
    // the search would stop at the first row.
    unsigned short id;
    LineKindT kind;
    // Text token given to the constructor of a plain line; not read for LK_OWN rows.
    unsigned short caption;
    double maxValue;
};

// Equal to the base class default, so setting it on a plain line states the default explicitly.
constexpr double NO_LIMIT = RoadComboLineC::DEFAULT_MAX_VALUE;

// By line id; LK_OWN rows are made by their own classes.
constexpr LineRowT LINES[] = {
    {14, LK_STRING, 71, NO_LIMIT},      {15, LK_STRING, 432, NO_LIMIT},     {16, LK_DISTANCE, 72, NO_LIMIT},
    {17, LK_DISTANCE, 215, NO_LIMIT},   {18, LK_ANGLE_HZ, 73, NO_LIMIT},    {19, LK_SLOPE, 74, NO_LIMIT},
    {21, LK_STRING, 632, NO_LIMIT},     {22, LK_DISTANCE, 633, NO_LIMIT},   {23, LK_DISTANCE, 634, NO_LIMIT},
    {24, LK_ANGLE_HZ, 635, NO_LIMIT},   {25, LK_SLOPE, 636, NO_LIMIT},      {35, LK_OWN, 5, NO_LIMIT},
    {36, LK_OWN, 5, NO_LIMIT},          {39, LK_CHAINAGE, 7, NO_LIMIT},     {40, LK_OWN, 6, NO_LIMIT},
    {43, LK_DISTANCE, 8, NO_LIMIT},     {44, LK_DISTANCE, 44, NO_LIMIT},    {45, LK_DISTANCE, 11, NO_LIMIT},
    {46, LK_ANGLE_HZ, 47, NO_LIMIT},    {47, LK_DISTANCE, 45, NO_LIMIT},    {48, LK_DISTANCE, 37, 999999.99999},
    {49, LK_DISTANCE, 13, NO_LIMIT},    {51, LK_GRADE, 438, NO_LIMIT},      {52, LK_OWN, 46, NO_LIMIT},
    {56, LK_DISTANCE, 87, NO_LIMIT},    {57, LK_DISTANCE, 88, NO_LIMIT},    {58, LK_DISTANCE, 430, NO_LIMIT},
    {64, LK_ANGLE_HZ, 366, NO_LIMIT},   {65, LK_DISTANCE, 367, NO_LIMIT},   {67, LK_DISTANCE, 602, NO_LIMIT},
    {68, LK_DISTANCE, 603, NO_LIMIT},   {69, LK_DISTANCE, 604, NO_LIMIT},   {71, LK_DISTANCE, 29, NO_LIMIT},
    {72, LK_DISTANCE, 30, NO_LIMIT},    {73, LK_DISTANCE, 31, NO_LIMIT},    {78, LK_STRING, 212, NO_LIMIT},
    {79, LK_STRING, 211, NO_LIMIT},     {80, LK_STRING, 222, NO_LIMIT},     {81, LK_GRADE, 219, NO_LIMIT},
    {82, LK_GRADE, 224, NO_LIMIT},      {83, LK_GRADE, 210, NO_LIMIT},      {84, LK_DISTANCE, 213, NO_LIMIT},
    {85, LK_DISTANCE, 214, NO_LIMIT},   {86, LK_DISTANCE, 220, NO_LIMIT},   {87, LK_DISTANCE, 228, NO_LIMIT},
    {88, LK_DISTANCE, 217, NO_LIMIT},   {89, LK_DISTANCE, 162, NO_LIMIT},   {90, LK_DISTANCE, 221, NO_LIMIT},
    {91, LK_DISTANCE, 218, NO_LIMIT},   {92, LK_DISTANCE, 434, NO_LIMIT},   {93, LK_STRING, 433, NO_LIMIT},
    {94, LK_STRING, 76, NO_LIMIT},      {95, LK_DISTANCE, 229, 999.9999},   {96, LK_DISTANCE, 77, 999.0},
    {97, LK_STRING, 59, NO_LIMIT},      {98, LK_STRING, 216, NO_LIMIT},     {99, LK_STRING, 208, NO_LIMIT},
    {100, LK_DISTANCE, 60, 999.99999},  {101, LK_DISTANCE, 61, 999.99999},  {102, LK_DISTANCE, 567, 999.99999},
    {103, LK_DISTANCE, 62, NO_LIMIT},   {104, LK_DISTANCE, 63, NO_LIMIT},   {105, LK_DISTANCE, 209, NO_LIMIT},
    {106, LK_DISTANCE, 207, NO_LIMIT},  {107, LK_SLOPE, 64, NO_LIMIT},      {109, LK_DISTANCE, 65, NO_LIMIT},
    {110, LK_DOUBLE, 66, NO_LIMIT},     {111, LK_DOUBLE, 67, NO_LIMIT},     {112, LK_DOUBLE, 68, NO_LIMIT},
    {113, LK_SLOPE, 69, NO_LIMIT},      {114, LK_DISTANCE, 75, NO_LIMIT},   {128, LK_DISTANCE, 9, 999.99999},
    {129, LK_DISTANCE, 10, 999.0},      {130, LK_DISTANCE, 231, NO_LIMIT},  {131, LK_DISTANCE, 230, NO_LIMIT},
    {132, LK_OWN, 14, NO_LIMIT},        {133, LK_OWN, 15, NO_LIMIT},        {136, LK_STRING, 431, NO_LIMIT},
    {137, LK_STRING, 206, NO_LIMIT},    {138, LK_STRING, 48, NO_LIMIT},     {139, LK_STRING, 51, NO_LIMIT},
    {140, LK_STRING, 54, NO_LIMIT},     {141, LK_GRADE, 57, NO_LIMIT},      {142, LK_STRING, 226, NO_LIMIT},
    {143, LK_DISTANCE, 227, NO_LIMIT},  {144, LK_DISTANCE, 49, 999.99999},  {145, LK_DISTANCE, 225, NO_LIMIT},
    {146, LK_DISTANCE, 50, NO_LIMIT},   {147, LK_DISTANCE, 52, NO_LIMIT},   {148, LK_DISTANCE, 55, NO_LIMIT},
    {149, LK_DISTANCE, 53, NO_LIMIT},   {150, LK_DISTANCE, 56, NO_LIMIT},   {151, LK_DISTANCE, 70, NO_LIMIT},
    {152, LK_DISTANCE, 58, NO_LIMIT},
};

// The cases must match the LK_OWN rows of the table. An LK_OWN row without a case here ends in
// null, just like an unknown id.
RoadComboLineC* makeOwn(unsigned short id)
{
    switch (id) {
    case 35: return new (std::nothrow) DefStaComboLineC();
    case 36: return new (std::nothrow) DefStaOutComboLineC();
    case 40: return new (std::nothrow) DefStaIncComboLineC();
    case 52: return new (std::nothrow) ActTypCtlComboLineC();
    case 132: return new (std::nothrow) DefHosStkRefComboLineC();
    case 133: return new (std::nothrow) DefVosStkRefComboLineC();
    default: return nullptr;
    }
}

// Caption goes before id in each constructor call. Both are unsigned short, so the compiler would
// not notice if they were swapped. Row 96, for example, becomes DistanceOutComboLineC(77, 96).
RoadComboLineC* make(const LineRowT& row)
{
    switch (row.kind) {
    case LK_DISTANCE: return new (std::nothrow) DistanceOutComboLineC(row.caption, row.id);
    case LK_CHAINAGE: return new (std::nothrow) ChainageOutComboLineC(row.caption, row.id);
    case LK_DOUBLE: return new (std::nothrow) DoubleOutComboLineC(row.caption, row.id);
    case LK_ANGLE_HZ: return new (std::nothrow) AngleHzOutComboLineC(row.caption, row.id);
    case LK_GRADE: return new (std::nothrow) GradeOutComboLineC(row.caption, row.id);
    case LK_SLOPE: return new (std::nothrow) SlopeOutComboLineC(row.caption, row.id);
    case LK_STRING: return new (std::nothrow) StringOutComboLineC(row.caption, row.id);
    case LK_OWN: return makeOwn(row.id);
    }
    // Reached only for a kind without a case; leaving out a default lets compilers warn when a new
    // enumerator is not handled.
    return nullptr;
}

} // namespace

// Null means either that the id has no line or that the allocation failed, as nothrow new is used
// throughout; the caller cannot tell the two apart.
GUI::ComboLineCtrlC* CreateValueLine(long lineId)
{
    // The bounds are the first and last id of the table and must move with it if rows are added
    // outside them.
    if (lineId < 14 || lineId > 152) {
        return nullptr;
    }
    // Ids have gaps, so being in range is not enough: 20 passes the check above but has no row and
    // gives null. The search is linear and does not depend on the order of the rows.
    const auto* row = std::find_if(std::begin(LINES), std::end(LINES), [lineId](const LineRowT& r) { return r.id == lineId; });
    if (row == std::end(LINES)) {
        return nullptr;
    }
    RoadComboLineC* line = make(*row);
    if (line != nullptr) {
        // Runs for lines with their own class too, after their constructor, so a limit for such a
        // line belongs in its table row.
        line->SetMaxValue(row->maxValue);
    }
    return line;
}

} // namespace WYM
