#pragma once
// The last inverse list (controller 5001): the inverse results the job
// holds, listed by their two point ids and one value column (bearing,
// horizontal distance, creation date or time), viewed in detail (F3),
// deleted from the job (F4) or handed back (F1: the current entry's
// bearing and horizontal distance stay in the model for the caller, which
// reads them after the close with EC_KEY_CONT).
//
// Every iterator the list makes reads the job anew into an emptied list:
// an entry is listed once. An entry whose from point is gone from the job
// shows an empty from id. A delete the job refuses keeps the entry, and the
// error is shown.
#include "COG_CogoModel.h"

#include "Api/ODM_DbPointResultRef.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_List.h"
#include "uikit/GUI_TableDialog.h"
#include "utilkit/String.h"

#include <vector>

namespace COG {

struct InverseEntryT {
    ODM::DbPointResultRefC result;
    bool samePosition = false;
    bool hasPosition = false;
    bool hasHeight = false;
    StringC fromId;
    StringC toId;
    double bearing = 0.0;
    double horizDist = 0.0;
    double heightDiff = 0.0;
    double slopeDist = 0.0;
    double grade = 0.0;
    double diffNorthing = 0.0;
    double diffEasting = 0.0;
    double creationTime = 0.0;
};

class LastInverseModelC : public CogoModelC {
public:
    enum TableConfigT : long { TC_BEARING = 0, TC_DISTANCE = 1 };
    enum ColumnT : long { COL_FROM = 0, COL_TO = 1, COL_BEARING = 2, COL_DISTANCE = 3, COL_DATE = 4, COL_TIME = 5 };

    // Empties the list and reads the job's inverse results into it.
    void Load();
    const std::vector<InverseEntryT>& GetEntries() const { return m_entries; }
    const InverseEntryT* GetCurrentEntry() const;

    long m_tableConfig = TC_BEARING;
    double m_returnedBearing = 0.0;
    double m_returnedHorizDist = 0.0;

private:
    friend class PointResultIteratorC;
    std::size_t m_current = 0;
    std::vector<InverseEntryT> m_entries;
};

class PointResultIteratorC : public GUI::ListIteratorC {
public:
    // Reads the job into the model (Load) when `load` is set.
    PointResultIteratorC(LastInverseModelC* model, bool load = true);

    bool Advance() override;
    bool StepBack() override;
    void Reset(bool toEnd) override;
    bool IsAtBegin() const override;
    bool IsAtEnd() const override;
    [[nodiscard]] bool Search(const StringC& text, bool partial) override;
    [[nodiscard]] bool SearchUnique(const StringC& unique) override;
    const StringC& GetElementStr() const override;
    const StringC& GetUniqueStr() const override;
    unsigned short GetItemCount() const override;
    ListIteratorC* Clone() const override;
    bool IsDeletable() const override { return true; }
    // Removes the current entry from the list (not from the job).
    [[nodiscard]] bool Delete() override;

    const InverseEntryT* GetEntry() const;

private:
    LastInverseModelC* Model() const { return dynamic_cast<LastInverseModelC*>(m_model.GetModel()); }

    GUI::ModelHandlerC m_model;
    StringC m_empty;
};

class LastInverseDynListCtrl : public GUI::ListDynCtrlC {
public:
    explicit LastInverseDynListCtrl(LastInverseModelC* model);

    GUI::ListIteratorC* CreateIterator() override;
    bool GetRow(GUI::ListIteratorC* iterator, GUI::RowC* row) override;
    StringC MakeColumnHeader(long column) const;

private:
    GUI::ModelHandlerC m_model;
};

class LastInverseControllerC;

class LastInverseTableDialogC : public GUI::TableDialogC, public GUI::ModelHandlerC {
public:
    explicit LastInverseTableDialogC(LastInverseModelC* model);

    void SetController(LastInverseControllerC* controller) { m_controller = controller; }
    LastInverseDynListCtrl* GetList() const { return m_list; }
    void OnDialogActivated() override;
    void OnF4Pressed() override;

private:
    void AddColHeaders();

    LastInverseDynListCtrl* m_list;
    LastInverseControllerC* m_controller = nullptr;
};

class LastInverseViewDialogC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_FROM = 1, LINE_TO, LINE_BEARING, LINE_HORIZ_DIST, LINE_DIFF_HEIGHT, LINE_SLOPE_DIST,
                        LINE_GRADE, LINE_DIFF_EASTING, LINE_DIFF_NORTHING };

    LastInverseViewDialogC();
    void RefreshControls() override;

private:
    std::vector<GUI::ComboLineCtrlC*> m_lines; // by LineT - 1
};

class LastInverseViewControllerC : public GUI::ControllerC {
public:
    explicit LastInverseViewControllerC(LastInverseModelC* model);
    void OnControllerActivated() override;
    void OnF1Pressed() override;
};

class LastInverseControllerC : public GUI::ControllerC {
public:
    static constexpr long CONTROLLER_ID = 5001;
    static constexpr long DLG_TABLE = 0;
    static constexpr long VIEW_ID = 1;

    LastInverseControllerC();

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    LastInverseModelC* GetListModel() const { return dynamic_cast<LastInverseModelC*>(GetModel()); }
    LastInverseTableDialogC* GetTable() const { return m_table; }
    // Distance (true) or bearing (false) column, while the table shows.
    void SetTableConfig(bool distance);

    void OnControllerActivated() override;
    void OnF1Pressed() override;
    void OnF3Pressed() override;

private:
    LastInverseTableDialogC* m_table = nullptr;
};

} // namespace COG
