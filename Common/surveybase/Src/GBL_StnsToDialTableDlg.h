#pragma once
// The stations a phone can dial, one row each (name and telephone number) in
// the receiver's station list order. The row of the model's station is
// selected whenever the table shows; ENTER on a row takes it into the model
// and tells the table's subject (event ROW_ACCEPTED, the list's parameter).
// The model is borrowed from the controller that shows the table.
#include "GBL_StnToDialModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_TableDialog.h"

namespace GBL {

class StnsToDialTableDlgC : public OBS::CommandC, public GUI::TableDialogC {
public:
    enum ColumnT : long { COL_NAME = 1, COL_NUMBER = 2 };
    static constexpr unsigned short ROW_ACCEPTED = 2;
    static constexpr unsigned short STATIONS_CHANGED = 9;

    explicit StnsToDialTableDlgC(StnToDialModelC* model);
    ~StnsToDialTableDlgC() override;

    void OnDialogActivated() override;
    // The selected row's name and number into the model, then the rest of
    // that station from the list.
    void UpdateData() override;
    // Selects the row of the model's station; none when it has no row.
    void SelectModelsStation();
    // A row for the model's station, appended and selected.
    void AppendModelsStation();
    // The model's name and number into the selected row.
    void ChangeSelectedRow();
    void SelectFirstRow();
    void SelectLastRow();
    // Takes the selected row away; false without one.
    [[nodiscard]] bool RemoveSelectedRow();
    OBS::SubjectC* GetSubject() { return &m_subject; }

private:
    void RefreshStationsTable();
    void OnListEvent(unsigned short event, unsigned long param);
    // A new row at the end; its id.
    long AddRow(const StringC& name, const StringC& number);
    void FillRow(long row, const StringC& name, const StringC& number);

    StnToDialModelC* m_poModel;
    OBS::ObserverC m_listObserver;
    OBS::SubjectC m_subject;
    long m_nextRowId = 0;
};

} // namespace GBL
