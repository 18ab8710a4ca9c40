#pragma once
// The layer viewer opened from a road job's Layers page: a tabbed dialog
// whose General page shows the layer, its centreline and the centreline's
// chainage range with the chainage and increment to look at, and whose
// Lines page lists the layer's lines, where F4 makes one the centreline and
// F5 takes one off the layer's surface or back (written to the job's
// feature relations at once). F1 closes the viewer.
//
// Decisions:
// - The centreline's range is the layer's stationing as the road design
//   reads it (BuildLayerFromFeature); a layer whose lines cannot all be read
//   shows no range.
// - Making a line without chainage information the centreline asks first
//   (message 6758); only yes goes on.
#include "Api/ODM_DbFeatureRef.h"
#include "appframe/ABL_GenericFeatureRelation.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"
#include "uikit/GUI_TabbedDialog.h"
#include "uikit/GUI_TableDialog.h"

#include <array>
#include <memory>

namespace ODM {
class DbDatabaseC;
}

namespace WYM {

class EditLayerModelDataC;

class EditLayerModelC : public GUI::ModelC {
public:
    EditLayerModelC();
    ~EditLayerModelC() override;

    void SetDatabase(ODM::DbDatabaseC* database);
    ODM::DbDatabaseC* GetDatabase() const;
    void SetLayer(const ODM::DbFeatureRefC& layer);
    ODM::DbFeatureRefC GetLayer() const;

private:
    std::unique_ptr<EditLayerModelDataC> m_data;
};

class LayerGeneralDialogC : public GUI::StandardDialogC {
public:
    enum LineT : long { LINE_LAYER = 1, LINE_CENTRELINE, LINE_CHAINAGE, LINE_INCREMENT, LINE_START, LINE_END };

    LayerGeneralDialogC();

    void SetModel(EditLayerModelC* model) { m_model = model; }
    void OnDialogActivated() override;
    void UpdateData() override;
    void OnF5Pressed() override;

private:
    GUI::ComboLineCtrlC* line(long id) const { return m_lines[static_cast<std::size_t>(id)]; }
    void setValue(long id, double metres);

    EditLayerModelC* m_model = nullptr;
    std::array<GUI::ComboLineCtrlC*, LINE_END + 1> m_lines{};
};

class LinesListCtrlC : public ABL::GenericFeatureRelationCtrlC {
public:
    enum ColumnT : long { COL_SEQUENCE = 0, COL_NAME = 1, COL_CENTRELINE = 2, COL_EXCLUDED = 3 };

    LinesListCtrlC();
    bool GetRow(GUI::ListIteratorC* iterator, GUI::RowC* row) override;
};

class LinesDialogC : public GUI::TableDialogC {
public:
    LinesDialogC();

    void SetModel(EditLayerModelC* model);
    LinesListCtrlC* GetLines() const;
    void OnF4Pressed() override;
    void OnF5Pressed() override;
};

class LayerTabbedDialogC : public GUI::TabbedDialogC {
public:
    LayerTabbedDialogC();

    void SetModel(EditLayerModelC* model);
    void OnDialogActivated() override;

private:
    EditLayerModelC* m_model = nullptr;
    LayerGeneralDialogC* m_general;
    LinesDialogC* m_lines;
};

class EditLayerControllerC : public GUI::ControllerC {
public:
    EditLayerControllerC();

    EditLayerModelC* GetLayerModel() const;
    void OnControllerActivated() override;
    void OnF1Pressed() override;
};

} // namespace WYM
