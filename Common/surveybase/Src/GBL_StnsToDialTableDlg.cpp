/*
 * Shows the receiver's stations as rows of name and number and keeps the borrowed model in step
 * with the selected row. The constructor builds the list, fills it and selects the model's
 * station. An accepted row travels from OnListEvent through UpdateData into the model and then on
 * to the table's own observers; AppendModelsStation and ChangeSelectedRow carry the model's values
 * back into rows. Row ids count up from 0 and are not reused, so the searches walk all ids below
 * m_nextRowId and must cope with removed ones.
 */
#include "GBL_StnsToDialTableDlg.h"

#include "GBL_Assert.h"

#include "utilkit/UTL_TextConvert.h"

namespace GBL {

namespace {

constexpr unsigned short STNS_TO_DIAL_TABLE_DLG_CAPTION_TOK = 7546;
constexpr unsigned short STNS_TO_DIAL_TABLE_DLG_TITLE_TOK = 4692;
constexpr unsigned short STNS_TO_DIAL_TABLE_DLG_HELP_TOK = 4691;
constexpr unsigned short STNS_TO_DIAL_TABLE_DLG_NAME_TOK = 5540;
constexpr unsigned short STNS_TO_DIAL_TABLE_DLG_NUMBER_TOK = 4690;
constexpr short STNS_TO_DIAL_TABLE_DLG_COLUMN_WIDTH = 153;
constexpr int CONFIGURATION = 0;

} // namespace

StnsToDialTableDlgC::StnsToDialTableDlgC(StnToDialModelC* model)
    : m_poModel(model), m_listObserver(&StnsToDialTableDlgC::OnListEvent, this)
{
    SetCaptionTok(STNS_TO_DIAL_TABLE_DLG_CAPTION_TOK);
    SetTitleTok(STNS_TO_DIAL_TABLE_DLG_TITLE_TOK);
    SetHelpTok(STNS_TO_DIAL_TABLE_DLG_HELP_TOK);
    auto* list = new GUI::ListMultiColCtrlC();
    GUI::ListConfigColsC columns;
    (void)columns.AddCol(STNS_TO_DIAL_TABLE_DLG_COLUMN_WIDTH, GUI::ListConfigColsC::AL_LEFT, COL_NAME);    // distinct ids: never refused
    (void)columns.AddCol(STNS_TO_DIAL_TABLE_DLG_COLUMN_WIDTH, GUI::ListConfigColsC::AL_RIGHT, COL_NUMBER); // distinct ids: never refused
    (void)list->AddColConfig(columns, true);
    list->AddColTok(STNS_TO_DIAL_TABLE_DLG_NAME_TOK, 0, COL_NAME);
    list->AddColTok(STNS_TO_DIAL_TABLE_DLG_NUMBER_TOK, 0, COL_NUMBER);
    (void)list->SetConfig(CONFIGURATION); // the configuration just added
    (void)AddTable(list);                 // the table's only list
    m_listObserver.Attach(list->GetSubject());
    RefreshStationsTable();
    SelectModelsStation();
}

StnsToDialTableDlgC::~StnsToDialTableDlgC()
{
    // Detached before the members go, so that no list event reaches a table that is being
    // destroyed.
    m_listObserver.Detach();
}

void StnsToDialTableDlgC::RefreshStationsTable()
{
    CCF::ITF::StationProxyCollectionC* stations = StnToDialModelC::Stations();
    if (!Expect(stations != nullptr, __FILE__, __LINE__, "NULL != poStationColl")) {
        return;
    }
    // Rows are appended without clearing the list, so a second call would show each station twice;
    // the constructor calls it once.
    CCF::ITF::StationProxyIteratorC walk(stations);
    for (CCF::ITF::StationProxyPtrT station = walk.first(); station; station = walk.next()) {
        CCF::ITF::StationDataC* data = station->getData();
        // A station whose data cannot be had still gets its row, with an empty number.
        const StringC number =
            data != nullptr ? UTL::AsciiToUnicode(data->getRecord().data.text, CDT::FIL::STATION_TEXT_LENGTH) : StringC();
        AddRow(StringC(station->getStationInformation().name), number);
    }
}

long StnsToDialTableDlgC::AddRow(const StringC& name, const StringC& number)
{
    // Removing a row does not lower the counter: with rows 0, 1 and 2, taking 1 away still makes
    // the next row 3.
    const long row = m_nextRowId++;
    (void)GetTable()->AddRow(row); // a new id: never refused
    FillRow(row, name, number);
    return row;
}

void StnsToDialTableDlgC::FillRow(long row, const StringC& name, const StringC& number)
{
    (void)GetTable()->SetCellStr(row, COL_NAME, name);     // a row of the list: never refused
    (void)GetTable()->SetCellStr(row, COL_NUMBER, number); // a row of the list: never refused
}

void StnsToDialTableDlgC::OnDialogActivated()
{
    // The model may name another station than when the table was built, so the selection is
    // renewed at each activation.
    SelectModelsStation();
    TableDialogC::OnDialogActivated();
}

void StnsToDialTableDlgC::SelectModelsStation()
{
    GUI::ListMultiColCtrlC* list = GetTable();
    const StringC name = m_poModel->GetStationName();
    for (long row = 0; row < m_nextRowId; ++row) {
        // The name is compared first, so a row of another name is not selected on the way. When
        // selecting fails, the walk goes on to a later row of the same name.
        if (list->GetCellStr(row, COL_NAME).Compare(name, true) == 0 && list->SetSelectedId(row)) {
            return; // a removed row is not selected
        }
    }
}

void StnsToDialTableDlgC::UpdateData()
{
    GUI::ListMultiColCtrlC* list = GetTable();
    // An empty table has no selected row to read, so the model keeps its station.
    if (list->GetRowCount() == 0) {
        return;
    }
    const long row = list->GetSelectedId();
    // Name and number go in before the lookup, because TakeStationOfName searches by the model's
    // name and then overwrites the number with the record's.
    m_poModel->SetStationName(list->GetCellStr(row, COL_NAME));
    m_poModel->SetTelNumber(list->GetCellStr(row, COL_NUMBER));
    (void)m_poModel->TakeStationOfName(); // a row without its record keeps what the row shows
}

void StnsToDialTableDlgC::AppendModelsStation()
{
    const long row = AddRow(m_poModel->GetStationName(), m_poModel->GetTelNumber());
    (void)GetTable()->SetSelectedId(row); // the row just added
}

void StnsToDialTableDlgC::ChangeSelectedRow()
{
    GUI::ListMultiColCtrlC* list = GetTable();
    if (list->GetRowCount() != 0) {
        FillRow(list->GetSelectedId(), m_poModel->GetStationName(), m_poModel->GetTelNumber());
    }
}

void StnsToDialTableDlgC::SelectFirstRow()
{
    // The condition does the work: SetSelectedId selects the row and ends the loop. With row 0
    // removed, id 0 fails and id 1 is selected; in an empty table nothing is.
    for (long row = 0; row < m_nextRowId && !GetTable()->SetSelectedId(row); ++row) {
        // removed rows are passed over
    }
}

void StnsToDialTableDlgC::SelectLastRow()
{
    for (long row = m_nextRowId - 1; row >= 0 && !GetTable()->SetSelectedId(row); --row) {
        // removed rows are passed over
    }
}

bool StnsToDialTableDlgC::RemoveSelectedRow()
{
    GUI::ListMultiColCtrlC* list = GetTable();
    return list->GetRowCount() != 0 && list->RemoveRow(list->GetSelectedId());
}

void StnsToDialTableDlgC::OnListEvent(unsigned short event, unsigned long param)
{
    if (event == ROW_ACCEPTED) {
        // The model is brought up to date before the notice goes out, so observers of ROW_ACCEPTED
        // can read the accepted station from it. Other list events are not passed on.
        UpdateData();
        m_subject.Notify(ROW_ACCEPTED, param);
    }
}

} // namespace GBL
