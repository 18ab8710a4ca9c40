/*
 * Lists how far each measurement lies from the average point and passes the chosen one to a
 * handler. The constructor builds the columns and attaches the row observer, and ShowMeasurements
 * refills the rows. Row ids count up from 0 in the order of m_measurements, and OnRowChosen relies
 * on this to index that vector, so rows and vector must keep the same order.
 */
#include "appframe/ABL_DMPointAveragingPage.h"

#include "Api/ODM_DbTechnicalPoint.h"
#include "SDI_Position.h"
#include "appframe/ABL_GridConverter.h"
#include "appframe/ABL_OnOffLine.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_Keys.h"

namespace ABL {

namespace {

constexpr unsigned short TOK_EAST = 7067;
constexpr unsigned short TOK_NORTH = 7068;
constexpr unsigned short TOK_HEIGHT = 7069;
constexpr int COLUMN_CHARACTERS = 11;
constexpr int USED_CHARACTERS = 5;
constexpr unsigned short EV_ROW_CHOSEN = 2;
constexpr SDI::CoordinateReferenceSystemC::CoordSystemKindT WGS84_GEOGRAPHIC{2};

// The list leaves cursor left and right to the screen: they change its tab.
class MeasurementListC : public GUI::ListMultiColCtrlC {
public:
    bool HandleKey(char16_t key) override
    {
        return key != GUI::KEY_CURSOR_LEFT && key != GUI::KEY_CURSOR_RIGHT && GUI::ListMultiColCtrlC::HandleKey(key);
    }
};

// A positive result means the first value is the larger: for a measurement at easting 105.2 and an
// average at 100.0 the difference is 5.2 before formatting.
StringC Difference(double a, double b)
{
    return GUI::EditDistanceCtrlC::Value2String(a - b, false);
}

} // namespace

DMPointAveragingPageC::DMPointAveragingPageC() : m_rowObserver(&DMPointAveragingPageC::OnRowChosen, this)
{
    auto* list = new MeasurementListC;
    GUI::ListConfigColsC columns;
    const auto width = static_cast<short>(GUI::TextCtrlC::GetMaxCharacterWidth(0) * COLUMN_CHARACTERS);
    for (const long column : {COL_EAST, COL_NORTH, COL_HEIGHT}) {
        (void)columns.AddCol(width, GUI::ListConfigColsC::AL_RIGHT, column); // the columns' ids differ: never refused
    }
    (void)columns.AddCol(static_cast<short>(GUI::TextCtrlC::GetMaxCharacterWidth(0) * USED_CHARACTERS),
                         GUI::ListConfigColsC::AL_RIGHT, COL_USED); // a fourth id: never refused
    list->AddColConfig(columns, true);
    list->AddColTok(TOK_EAST, 0, COL_EAST);
    list->AddColTok(TOK_NORTH, 0, COL_NORTH);
    list->AddColTok(TOK_HEIGHT, 0, COL_HEIGHT);
    (void)AddTable(list); // the page's first list: never refused
    m_rowObserver.Attach(list->GetSubject());
}

// The observer calls back into this object, so it is detached while the members are still alive.
DMPointAveragingPageC::~DMPointAveragingPageC() { m_rowObserver.Detach(); }

void DMPointAveragingPageC::OnRowChosen(unsigned short event, unsigned long row)
{
    // The row is checked against the stored measurements before indexing, and calling an empty
    // handler would throw.
    if (event == EV_ROW_CHOSEN && row < m_measurements.size() && m_choice) {
        m_choice(m_measurements[row]);
    }
}

void DMPointAveragingPageC::ShowMeasurements(const std::vector<ODM::DbTechnicalPointRefC>& measurements,
                                             const ODM::DbTechnicalPointRefC& average)
{
    GUI::ListMultiColCtrlC* list = GetTable();
    // Shown again after a change, the list stays on the row it was on.
    const long selected = list->GetSelectedId();
    list->RemoveAllRows();
    m_measurements = measurements;
    const ODM::DbTechnicalPointC* averagePoint = average.Ptr();
    // With no average there is nothing to compare against, so the list stays empty.
    if (averagePoint == nullptr) {
        list->Refresh();
        return;
    }
    SDI::PositionC mean = averagePoint->GetPosition();
    // Taken before the conversion below moves the average onto the grid, because the measurements
    // are compared with its original system.
    const SDI::CoordinateReferenceSystemC system = mean.GetCRS();
    const bool geographic = system.GetSystemKind() == WGS84_GEOGRAPHIC;
    // Geographic positions are compared on a local grid laid at the average.
    GridConverterC grid;
    // The grid must be laid before the average can be converted on it. If either step fails, each
    // row shows "-" for its differences.
    const bool usable = !geographic || (grid.Initialize(mean) && grid.Convert(mean));
    const SDI::CoordinatePointC from = mean.GetCoords();
    long row = 0;
    for (const ODM::DbTechnicalPointRefC& measurement : measurements) {
        SDI::PositionC position = measurement->GetPosition();
        // The system is compared first, since Convert then replaces the position with its grid
        // coordinates. Positions that are not geographic are subtracted as they are.
        const bool comparable =
            usable && position.GetCRS().IsEqual(system) && (!geographic || grid.Convert(position));
        const SDI::CoordinatePointC& at = position.GetCoords();
        (void)list->AddRow(row); // a new row id: never refused
        (void)list->SetCellStr(row, COL_EAST, comparable ? Difference(at.GetOrd2(), from.GetOrd2()) : StringC(u"-"));
        (void)list->SetCellStr(row, COL_NORTH, comparable ? Difference(at.GetOrd1(), from.GetOrd1()) : StringC(u"-"));
        (void)list->SetCellStr(row, COL_HEIGHT, comparable ? Difference(at.GetOrd3(), from.GetOrd3()) : StringC(u"-"));
        // Only the one bit counts: a status of 0 or 2 shows yes, 1 or 3 shows no.
        const bool used = (measurement->GetAveragingStatus() & AVERAGING_EXCLUDED) == 0;
        (void)list->SetCellStr(row, COL_USED, StringC(0, used ? OnOffLineCtrlC::TOK_YES : OnOffLineCtrlC::TOK_NO));
        ++row;
    }
    if (selected != GUI::ListMultiColCtrlC::NONE_ID) {
        (void)list->SetSelectedId(selected); // a row of a shorter list stays where the list starts
    }
    list->Refresh();
}

} // namespace ABL
