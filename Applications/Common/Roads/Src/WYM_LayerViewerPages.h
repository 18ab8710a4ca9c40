#pragma once
// The layer viewer's pages that show the layer at the General page's
// chainage: the Plot page (the cross section of the stringlines cut square
// to the centreline there), the Vertices page (each cut line's offset and
// height, or its height difference to the centreline) and the Centreline
// information page (the centreline's point, direction and grade there and
// its horizontal and vertical elements). The Plot page reads the layer
// from the job's feature relations, geometries and road stationing records
// and keeps it for the other two pages.
//
// Decisions:
// - The layer is read as the task wizard reads one (BuildLayerFromFeature):
//   a line without road stationing, or a geometry that cannot be read,
//   fails the whole load and is told (message 6759); no half layer is kept.
//   A job database error is told through the transaction manager.
// - The chainage line and the plot's place below it are made with the
//   page: the tab change asks for the first update before the page is
//   first shown, and the cross section is scaled into the plot's area.
//   The chainage line keeps the toolkit's colon position, where its label
//   reads whole.
// - Plot events: 0 with the message number (6708, 6709, 6757, 6759) and 1
//   (a scope must be chosen; the controller takes the layer from the page).
//   Nothing updates the page by itself when the viewer is shown again after
//   the scope list, so no update needs to be held back then: the
//   controller rebuilds the cross section after a choice and updates the
//   page being shown.
// - The coordinate pairs of the Centreline information page are easting
//   then northing; the toolkit's grid format 0 shows them so, any other
//   northing first.
#include "WYM_CrossPlot.h"
#include "WYM_RoadValues.h"
#include "WYM_SetoutData.h"
#include "WYM_Stringline.h"

#include "obs/OBS_Subject.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_TableDialog.h"

#include <memory>

namespace WYM {

class EditLayerModelC;
class LayerC;
class LayerGeneralDialogC;
class LinesDialogC;

class LayerPlotDialogC : public GUI::StandardDialogC {
public:
    enum EventT : unsigned short { EV_MESSAGE = 0, EV_CHOOSE_SCOPE = 1 };
    static constexpr unsigned long MSG_NOTHING_CUT = 6708;
    static constexpr unsigned long MSG_NOT_3D = 6709;
    static constexpr unsigned long MSG_NO_CENTRELINE = 6757;
    static constexpr unsigned long MSG_LOAD_FAILED = 6759;

    LayerPlotDialogC(LayerGeneralDialogC* general, LinesDialogC* lines);
    ~LayerPlotDialogC() override;
    LayerPlotDialogC(const LayerPlotDialogC&) = delete;
    LayerPlotDialogC& operator=(const LayerPlotDialogC&) = delete;

    void SetModel(EditLayerModelC* model) { m_model = model; }
    // The next update reads the layer from the job again.
    void SetReload(bool reload) { m_reload = reload; }
    LayerC* GetLayer() const { return m_layer.get(); }
    bool HasCentreline() const { return m_layer != nullptr && m_hasCentreline; }
    OBS::SubjectC* GetSubject() { return &m_subject; }
    CrossPlotWizardDrawC* GetPlot() const { return m_plot; }
    void RebuildCrossSection();

    void OnDialogClosed(long code) override;
    void UpdateData() override;
    void OnF4Pressed() override;
    void OnF5Pressed() override;

private:
    void loadLayer();
    void step(bool forward);

    GUI::ComboLineCtrlC* m_chainageLine;
    bool m_reload = false;
    EditLayerModelC* m_model = nullptr;
    CrossPlotWizardDrawC* m_plot;
    std::unique_ptr<LayerC> m_layer;
    unsigned long m_layerId = 0;
    LayerGeneralDialogC* m_general;
    LinesDialogC* m_lines;
    bool m_hasCentreline = false;
    OBS::SubjectC m_subject;
};

class VertexDialogC : public GUI::TableDialogC {
public:
    enum ColumnT : long { COL_NAME = 0, COL_OFFSET = 1, COL_HEIGHT_DIFF = 2, COL_HEIGHT = 3 };
    enum ConfigT : int { CONFIG_DIFFERENCES = 0, CONFIG_HEIGHTS = 1 };

    VertexDialogC(LayerGeneralDialogC* general, LayerPlotDialogC* plot);

    GUI::ListMultiColCtrlC* GetList() const { return m_list; }
    void OnInitDialog() override;
    void UpdateData() override;
    void OnF4Pressed() override;
    void OnF5Pressed() override;
    void OnSHF5Pressed() override;

private:
    void step(bool forward);

    LayerGeneralDialogC* m_general;
    LayerPlotDialogC* m_plot;
    GUI::ListMultiColCtrlC* m_list = nullptr;
};

class ClInfoDialogC : public GUI::StandardDialogC {
public:
    ClInfoDialogC(LayerGeneralDialogC* general, LayerPlotDialogC* plot);

    void UpdateData() override;
    void OnShow() override;
    void OnF4Pressed() override;
    void OnF5Pressed() override;
    void OnSHF4Pressed() override;
    void OnSHF5Pressed() override;

private:
    void toTangentPoint(StringlineC::DistToTangentT kind);
    void addDistance(unsigned short label, const DoubleC& value);
    void addAngle(unsigned short label, const DoubleC& direction);
    void addText(unsigned short label, const StringC& text);
    void addPair(unsigned short firstLabel, const DoubleC& first, unsigned short secondLabel, const DoubleC& second);

    LayerGeneralDialogC* m_general;
    LayerPlotDialogC* m_plot;
    ChainageC m_chainage;
    Pt3DC m_point;
    DoubleC m_radius;
    CentrelineT m_type = CT_NONE;
    DoubleC m_verticalRadius;
    CentrelineT m_verticalType = CT_NONE;
    SetoutCentrelineDataC m_data;
    LayerC* m_layer = nullptr;
    StringlineC* m_centreline = nullptr;
    StringlineInfoC m_info;
};

} // namespace WYM
