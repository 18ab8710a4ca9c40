#pragma once
// The layer viewer opened from a road job's Layers page: a tabbed dialog
// whose General page shows the layer, its centreline and the centreline's
// chainage range with the chainage and increment to look at, and whose
// Lines page lists the layer's lines, where F4 makes one the centreline and
// F5 takes one off the layer's surface or back (written to the job's
// feature relations at once). The Plot, Vertices and Centreline
// information pages (WYM_LayerViewerPages.h) show the layer at the chosen
// chainage; their complaints reach the controller through the Plot page's
// subject and become messages, and a chainage that lies in two scopes opens
// the scope list. F1 closes the viewer.
//
// Decisions:
// - The centreline's range is the layer's stationing as the road design
//   reads it (BuildLayerFromFeature); a layer whose lines cannot all be read
//   shows no range.
// - Making a line without chainage information the centreline asks first
//   (message 6758); only yes goes on. Both F4 and F5 of the Lines page make
//   the Plot page read the layer again.
// - The chainage the pages share keeps the scope chosen for it while its
//   value stays the one shown on the General page; a new value has no
//   scope until the layer settles it.
// - The plot event that asks for a scope carries no pointer: the
//   controller takes the Plot page's layer. Coming back from the scope list
//   the viewer stays on the page the user was going to, with the chainage
//   and the chosen scope (General starts again at the start chainage only
//   when the viewer is opened or General is chosen).
// - A layer that cannot be read is told with message 6759.
#include "WYM_RoadValues.h"

#include "Api/ODM_DbFeatureRef.h"
#include "appframe/ABL_GenericFeatureRelation.h"
#include "obs/OBS_Observer.h"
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
class LayerC;
class LayerPlotDialogC;
class VertexDialogC;
class ClInfoDialogC;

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
    // Steps of this size or less do nothing.
    static constexpr double SMALLEST_STEP = 0.0001;

    LayerGeneralDialogC();

    void SetModel(EditLayerModelC* model) { m_model = model; }
    void OnDialogActivated() override;
    void UpdateData() override;
    void OnF5Pressed() override;

    // The chainage of the chainage line (the member the other pages and the
    // scope list work on).
    ChainageC& GetCurrentChainage();
    // The chainage line shows the member.
    void ShowChainage();
    DoubleC GetIncrement();
    // "Chainage: " and the current chainage (plus the increment when asked)
    // on the message line, in the project's chainage format.
    void ShowChainageMessage(bool withIncrement);
    // The chainage stepped by the increment along `layer`; false (nothing
    // changed) for an increment of 0.0001 or less, no layer or a step the
    // layer refuses.
    [[nodiscard]] bool StepChainage(LayerC* layer, bool forward);

private:
    GUI::ComboLineCtrlC* line(long id) const { return m_lines[static_cast<std::size_t>(id)]; }
    void setValue(long id, double metres);

    EditLayerModelC* m_model = nullptr;
    std::array<GUI::ComboLineCtrlC*, LINE_END + 1> m_lines{};
    ChainageC m_chainage;
    DoubleC m_increment{0.0, true};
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
    void SetPlotPage(LayerPlotDialogC* plot) { m_plot = plot; }
    LinesListCtrlC* GetLines() const;
    // The unique id of the selected line's feature; 0 for none.
    unsigned long GetSelectedLineId() const;
    void OnF4Pressed() override;
    void OnF5Pressed() override;

private:
    ABL::GenericFeatureRelationIteratorC* relationIterator() const;

    LayerPlotDialogC* m_plot = nullptr;
};

class LayerTabbedDialogC : public GUI::TabbedDialogC {
public:
    enum PageT : int { PAGE_GENERAL = 0, PAGE_LINES, PAGE_PLOT, PAGE_VERTICES, PAGE_CENTRELINE };

    LayerTabbedDialogC();

    void SetModel(EditLayerModelC* model);
    LayerGeneralDialogC* GetGeneralPage() const { return m_general; }
    LayerPlotDialogC* GetPlotPage() const { return m_plot; }
    // The next activation (the return from the scope list) stays on the
    // page the user was going to instead of starting again at General.
    void KeepPageOnReturn() { m_keepPage = true; }
    // After a scope was chosen: the cross section at the chosen scope, and
    // the page shown brought up to date.
    void OnScopeChosen();
    void OnDialogActivated() override;
    void OnDialogClosed(long code) override;
    bool OnPreSelectTab(unsigned char newIndex, unsigned char oldIndex) override;

private:
    bool plotHasCentreline() const;

    EditLayerModelC* m_model = nullptr;
    bool m_keepPage = false;
    LayerGeneralDialogC* m_general;
    LinesDialogC* m_lines;
    LayerPlotDialogC* m_plot;
    VertexDialogC* m_vertices;
    ClInfoDialogC* m_centreline;
};

class EditLayerControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long SCOPES_CONTROLLER = 0;

    EditLayerControllerC();
    ~EditLayerControllerC() override;
    EditLayerControllerC(const EditLayerControllerC&) = delete;
    EditLayerControllerC& operator=(const EditLayerControllerC&) = delete;

    EditLayerModelC* GetLayerModel() const;
    void OnControllerActivated() override;
    void OnActiveControllerClosed(long id, long code) override;
    void OnControllerClosed(long code) override;
    void OnF1Pressed() override;
    void OnPlotEvent(unsigned short event, unsigned long param);

private:
    LayerTabbedDialogC* dialog() const;

    OBS::ObserverC m_plotObserver;
};

} // namespace WYM
