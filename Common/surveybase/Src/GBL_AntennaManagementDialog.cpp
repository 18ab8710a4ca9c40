/*
 * Shows the receiver's antennas in a table and carries the chosen one between the table and the
 * model. FillTable keeps the listed antennas in m_antennas, where an antenna's index is its row
 * id, and puts its stored name in a column that is not shown. Selecting a row and reading one back
 * both go by that stored name, so translated names may look alike. OnInitDialog fills the table
 * first, because SelectAntenna searches the rows FillTable made.
 */
#include "GBL_AntennaManagementDialog.h"

#include "GBL_Assert.h"

#include "Qcf/Qcf_Ant/QCF_ANT_AntennaData.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyCollection.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyIterator.h"

namespace GBL {

namespace {

struct MountingT {
    std::u16string_view word;
    unsigned short token;
};

// In the order they are looked for.
constexpr MountingT MOUNTINGS[] = {{u"Pole", 4728}, {u"Tripod", 4726}, {u"Pillar", 4727}};

constexpr unsigned short ANTENNA_MANAGEMENT_DIALOG_TOK_CAPTION = 7499;
constexpr unsigned short ANTENNA_MANAGEMENT_DIALOG_TOK_TITLE = 4873;
constexpr unsigned short ANTENNA_MANAGEMENT_DIALOG_TOK_HELP = 4872;
constexpr unsigned short TOK_NAME = 4871;
constexpr unsigned short TOK_CREATOR = 4870;
constexpr unsigned short TOK_USER_DEFINED = 4868;
constexpr unsigned short TOK_BUILT_IN = 4869;
constexpr unsigned short TOK_UNKNOWN = 6528;
constexpr short ANTENNA_MANAGEMENT_DIALOG_COLUMN_WIDTH = 153;
constexpr int SORT_DESCENDING = 4;
// Negative, so it cannot meet a row id taken from an index of m_antennas, which starts at 0.
constexpr long UNKNOWN_ROW = -2;

} // namespace

// The order of MOUNTINGS decides, not the place in the name: "Pillar Pole" matches "Pole" first
// and becomes "Pillar " plus the text of token 4728. "ABC Tripod 2" ends as "ABC " plus the text
// of token 4726, without the 2.
void AntennaMgtDialogC::TranslateAntenna(StringC& name)
{
    for (const MountingT& mounting : MOUNTINGS) {
        const std::size_t at = name.View().find(mounting.word);
        if (at != std::u16string_view::npos) {
            name = StringC(name.View().substr(0, at)) + StringC(0, mounting.token);
            return;
        }
    }
}

StringC AntennaMgtDialogC::CreatorText(unsigned char creator)
{
    switch (creator) {
    case 0:
        return StringC(0, TOK_USER_DEFINED);
    case 1:
        return StringC(0, TOK_BUILT_IN);
    default:
        return StringC(0, TOK_UNKNOWN);
    }
}

AntennaMgtDialogC::AntennaMgtDialogC(AntennaMgtModelC* model) : m_poModel(model)
{
    SetCaptionTok(ANTENNA_MANAGEMENT_DIALOG_TOK_CAPTION);
    SetTitleTok(ANTENNA_MANAGEMENT_DIALOG_TOK_TITLE);
    SetHelpTok(ANTENNA_MANAGEMENT_DIALOG_TOK_HELP);
    auto* list = new GUI::ListMultiColCtrlC();
    list->SetSortMode(SORT_DESCENDING);
    // COL_STORED_NAME gets no column here; its cells are set and read by id and serve as the key.
    GUI::ListConfigColsC columns;
    (void)columns.AddCol(ANTENNA_MANAGEMENT_DIALOG_COLUMN_WIDTH, GUI::ListConfigColsC::AL_LEFT, COL_DISPLAY_NAME); // distinct ids
    (void)columns.AddCol(ANTENNA_MANAGEMENT_DIALOG_COLUMN_WIDTH, GUI::ListConfigColsC::AL_RIGHT, COL_CREATOR);
    (void)list->AddColConfig(columns, true);
    list->AddColTok(TOK_NAME, 0, COL_DISPLAY_NAME);
    list->AddColTok(TOK_CREATOR, 0, COL_CREATOR);
    (void)list->SetConfig(0); // the configuration just added
    (void)AddTable(list);     // the table's only list
}

void AntennaMgtDialogC::OnInitDialog()
{
    FillTable();
    // In combo box mode the model keeps the current antenna it came with; loading the configured
    // one would overwrite it.
    if (!m_poModel->IsComboBoxMode()) {
        (void)m_poModel->LoadAntennaFromConfig(); // none configured: no row is chosen
    }
    (void)SelectAntenna(); // an antenna not in the list leaves the first row chosen
}

void AntennaMgtDialogC::FillTable()
{
    GUI::ListMultiColCtrlC* table = GetTable();
    // Rows and m_antennas are cleared together, since a row id is an index into this vector;
    // without an antenna list both stay empty.
    table->RemoveAllRows();
    m_antennas.clear();
    QCF::ANT::AntennaProxyCollectionC* antennas = AntennaMgtModelC::GetAntennaProxyCollection();
    if (antennas == nullptr) {
        return;
    }
    if (m_poModel->HasUnknownEntry()) {
        const StringC unknown(0, TOK_UNKNOWN);
        Expect(table->AddRow(UNKNOWN_ROW) && table->SetCellStr(UNKNOWN_ROW, COL_DISPLAY_NAME, unknown) &&
                   table->SetCellStr(UNKNOWN_ROW, COL_CREATOR, StringC()) &&
                   table->SetCellStr(UNKNOWN_ROW, COL_STORED_NAME, unknown),
               __FILE__, __LINE__, "m_poListCtrl->AddRow( 0 )");
    }
    QCF::ANT::AntennaProxyIteratorC walk(antennas);
    for (AntennaPtrT antenna = walk.first(); antenna; antenna = walk.next()) {
        QCF::ANT::AntennaDataC* data = antenna->getData();
        if (data == nullptr) {
            continue; // an antenna whose record cannot be read is not offered
        }
        // Taken before the push_back below, so the id equals the index the antenna gets. Skipped
        // antennas leave no gap: with the second of three unreadable, the other two become rows 0
        // and 1.
        const long row = static_cast<long>(m_antennas.size());
        Expect(table->AddRow(row) &&
                   table->SetCellStr(row, COL_STORED_NAME, AntennaMgtModelC::StoredName(antenna)) &&
                   table->SetCellStr(row, COL_CREATOR, CreatorText(data->getRecord()->header.creator)) &&
                   table->SetCellStr(row, COL_DISPLAY_NAME, AntennaMgtModelC::DisplayName(antenna)),
               __FILE__, __LINE__, "m_poListCtrl->AddRow( lRow )");
        m_antennas.push_back(antenna);
    }
}

// Matches by stored name, not by pointer, so another proxy of the same antenna finds its row too.
// The ids tried start at 0, which leaves UNKNOWN_ROW out.
bool AntennaMgtDialogC::SelectAntenna()
{
    const StringC wanted = AntennaMgtModelC::StoredName(m_poModel->GetCurrentAntenna());
    if (wanted.IsEmpty()) {
        return false;
    }
    GUI::ListMultiColCtrlC* table = GetTable();
    for (long row = 0; row < static_cast<long>(m_antennas.size()); ++row) {
        if (table->GetCellStr(row, COL_STORED_NAME) == wanted && table->SetSelectedId(row)) {
            return true;
        }
    }
    return false;
}

AntennaMgtDialogC::AntennaPtrT AntennaMgtDialogC::GetAntenna(long row) const
{
    const GUI::ListMultiColCtrlC* table = GetTable();
    if (table->GetRowCount() == 0) {
        return {};
    }
    const StringC stored = table->GetCellStr(row == SELECTED_ROW ? table->GetSelectedId() : row, COL_STORED_NAME);
    for (const AntennaPtrT& antenna : m_antennas) {
        if (AntennaMgtModelC::StoredName(antenna) == stored) {
            return antenna;
        }
    }
    return {};
}

void AntennaMgtDialogC::UpdateModelWithCurrentAntenna(bool clone)
{
    m_poModel->SetCurrentAntenna({});
    AntennaPtrT antenna = GetAntenna(SELECTED_ROW);
    QCF::ANT::AntennaProxyCollectionC* antennas = AntennaMgtModelC::GetAntennaProxyCollection();
    if (antenna && clone && antennas != nullptr) {
        antenna = antennas->clone(antenna);
    }
    m_poModel->SetCurrentAntenna(antenna);
}

// The hidden key is rewritten along with the shown name: after a rename GetAntenna compares the
// cell with the antenna's new stored name and would find nothing under the old one.
void AntennaMgtDialogC::UpdateCurrentRow()
{
    GUI::ListMultiColCtrlC* table = GetTable();
    const AntennaPtrT& antenna = m_poModel->GetCurrentAntenna();
    QCF::ANT::AntennaDataC* data = antenna ? antenna->getData() : nullptr;
    if (table->GetRowCount() == 0 || data == nullptr) {
        return;
    }
    const long row = table->GetSelectedId();
    const StringC stored = AntennaMgtModelC::StoredName(antenna);
    Expect(table->SetCellStr(row, COL_DISPLAY_NAME, stored) && table->SetCellStr(row, COL_STORED_NAME, stored) &&
               table->SetCellStr(row, COL_CREATOR, CreatorText(data->getRecord()->header.creator)),
           __FILE__, __LINE__, "m_poListCtrl->SetCellStr( lRow, ... )");
}

// The antenna stays in m_antennas although its row goes, so the ids of the other rows still are
// their indices until FillTable starts anew.
bool AntennaMgtDialogC::RemoveSelectedRow()
{
    GUI::ListMultiColCtrlC* table = GetTable();
    return table->GetRowCount() != 0 && table->RemoveRow(table->GetSelectedId());
}

} // namespace GBL
