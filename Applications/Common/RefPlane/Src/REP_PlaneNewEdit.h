#pragma once
// The screen that defines a new plane or edits a stored one: a tabbed
// controller on one plane editing model with the pages general (name and
// quality figures), points (the definition points), origin (coordinate
// type, origin X and Z, side point) and offset. F1 checks the name, warns
// of two points (58) and of a point beyond the limit (59), computes and
// stores the plane and closes with 1; a fifth page maps the plane; a check or a store that fails keeps
// the screen open on the page that holds the cause.
//
// Decisions:
// - A failed store (a job error, shown) keeps the screen and its entries;
//   F1 again stores once.
// - The page index of a stored plane is kept in the temporary archive
//   (10035, 4) as one byte, as the settings promise; a new plane opens on
//   the general page.
#include "REP_MapView.h"
#include "REP_PlaneNewEditModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_List.h"
#include "uikit/GUI_TabbedDialog.h"
#include "uikit/GUI_TableDialog.h"

#include <memory>

namespace ABL {
class DataManagementPointCtrlC;
class GeometryPointIteratorC;
}

namespace GUI {
class ComboLineCtrlC;
}

namespace REP {

class PlaneNewEditGeneralPageDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_NAME = 1, LINE_POINTS = 2, LINE_RMS = 3, LINE_MAXIMUM = 4 };
    static constexpr unsigned MAX_NAME = 16;

    explicit PlaneNewEditGeneralPageDialogC(PlaneNewEditModelC* model);

    // The name entered passes: not empty (66) and, unless it is the
    // plane's own, no feature of the job carries it (65).
    [[nodiscard]] bool CheckName();
    void OnInitDialog() override;
    void RefreshControls() override;
    void UpdateData() override;
    void OnFocusGot() override;
    GUI::ComboLineCtrlC* GetLine(LineT line) const;

private:
    void OnModelChanged(unsigned short event, unsigned long parameter);
    PlaneNewEditModelC* Model() const { return dynamic_cast<PlaneNewEditModelC*>(GetModel()); }

    OBS::ObserverC m_modelObserver;
    GUI::ComboLineCtrlC* m_name;
    GUI::ComboLineCtrlC* m_points;
    GUI::ComboLineCtrlC* m_rms;
    GUI::ComboLineCtrlC* m_maximum;
};

class PlanePointsListCtrlC : public OBS::CommandC, public GUI::ListDynCtrlC, public GUI::ModelHandlerC {
public:
    enum ColumnT : long { COL_LIMIT = 0, COL_ID = 1, COL_ORIGIN = 2, COL_DISTANCE = 3, COL_USE = 4 };

    explicit PlanePointsListCtrlC(PlaneNewEditModelC* model);

    bool GetRow(GUI::ListIteratorC* iterator, GUI::RowC* row) override;

private:
    void OnModelChanged(unsigned short event, unsigned long parameter);
    PlaneNewEditModelC* Model() const { return dynamic_cast<PlaneNewEditModelC*>(GetModel()); }

    OBS::ObserverC m_modelObserver;
    PlaneC m_plane;
    bool m_computed = false;
    double m_limit = 0.0;
};

class PlaneNewEditPointsPageControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long DLG_POINTS = 2;
    static constexpr long SUB_DATA = 1;
    static constexpr long SUB_SURVEY = 2;

    explicit PlaneNewEditPointsPageControllerC(PlaneNewEditModelC* model);

    bool CanRun(unsigned long flags) const override { return (flags & WR_TabbedDialog) != 0; }
    PlanePointsListCtrlC* GetList() const { return m_list; }
    void OnF2Pressed() override;
    void OnF3Pressed() override;
    void OnF4Pressed() override;
    void OnF5Pressed() override;
    void OnSHF4Pressed() override;
    void OnActiveControllerClosed(long id, long code) override;

private:
    void OnSurveyPoint(unsigned short event, unsigned long parameter);
    PlaneNewEditModelC* Model() const { return dynamic_cast<PlaneNewEditModelC*>(GetModel()); }

    PlanePointsListCtrlC* m_list;
    OBS::ObserverC m_surveyObserver;
};

class PlaneNewEditOriginPageDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_COORD_TYPE = 1, LINE_ORIGIN_X = 2, LINE_ORIGIN_Z = 3, LINE_SIDE_POINT = 4 };

    explicit PlaneNewEditOriginPageDialogC(PlaneNewEditModelC* model);

    void OnInitDialog() override;
    void RefreshControls() override;
    void UpdateData() override;
    void OnFocusGot() override;
    GUI::ComboLineCtrlC* GetLine(LineT line) const;

private:
    void OnCoordTypeChanged(unsigned short event, unsigned long parameter);
    void OnSidePointChanged(unsigned short event, unsigned long parameter);
    void ChooseDefaultSidePoint();
    PlaneNewEditModelC* Model() const { return dynamic_cast<PlaneNewEditModelC*>(GetModel()); }

    OBS::ObserverC m_typeObserver;
    OBS::ObserverC m_pointObserver;
    OBS::ObserverC m_surveyObserver;
    GUI::ComboLineCtrlC* m_type;
    GUI::TextCtrlC* m_text1;
    GUI::TextCtrlC* m_text2;
    GUI::ComboLineCtrlC* m_x;
    GUI::ComboLineCtrlC* m_z;
    ABL::DataManagementPointCtrlC* m_side;
};

class PlaneNewEditOffsetPageDialogC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_KIND = 1, LINE_POINT = 2, LINE_VALUE = 3 };

    explicit PlaneNewEditOffsetPageDialogC(PlaneNewEditModelC* model);

    void OnInitDialog() override;
    void RefreshControls() override;
    void UpdateData() override;
    GUI::ComboLineCtrlC* GetLine(LineT line) const;

private:
    void OnKindChanged(unsigned short event, unsigned long parameter);
    void OnPointChanged(unsigned short event, unsigned long parameter);
    void OnModelChanged(unsigned short event, unsigned long parameter);
    void RecomputeFromPoint();
    PlaneNewEditModelC* Model() const { return dynamic_cast<PlaneNewEditModelC*>(GetModel()); }

    OBS::ObserverC m_kindObserver;
    OBS::ObserverC m_pointObserver;
    OBS::ObserverC m_modelObserver;
    OBS::ObserverC m_surveyObserver;
    GUI::ComboLineCtrlC* m_kind;
    ABL::DataManagementPointCtrlC* m_point;
    GUI::ComboLineCtrlC* m_value;
};

// A page controller with one dialog.
class PlaneNewEditPageControllerC : public GUI::ControllerC {
public:
    PlaneNewEditPageControllerC(long dialogId, GUI::BaseDialogC* dialog);
    bool CanRun(unsigned long flags) const override { return (flags & WR_TabbedDialog) != 0; }
    GUI::BaseDialogC* GetPageDialog() const { return GetDialog(m_dialogId); }

private:
    long m_dialogId;
};

class PlaneNewEditTabbedControllerC : public GUI::TabbedControllerC {
public:
    enum PageT : int { PAGE_GENERAL = 0, PAGE_POINTS = 1, PAGE_ORIGIN = 2, PAGE_OFFSET = 3, PAGE_MAP = 4 };
    static constexpr unsigned long ARCHIVE_APPLICATION = 10035;
    static constexpr unsigned long ARCHIVE_PAGE = 4;

    // A new plane for a null `plane`, else the stored one.
    PlaneNewEditTabbedControllerC(ODM::DbDatabaseC* database, const ODM::DbFeatureRefC* plane);
    ~PlaneNewEditTabbedControllerC() override;

    PlaneNewEditModelC* GetPlaneModel() const { return m_model; }
    PlaneNewEditGeneralPageDialogC* GetGeneralPage() const { return m_general; }
    PlaneNewEditPointsPageControllerC* GetPointsPage() const { return m_points; }
    PlaneNewEditOriginPageDialogC* GetOriginPage() const { return m_origin; }
    PlaneNewEditOffsetPageDialogC* GetOffsetPage() const { return m_offset; }
    PlaneNewEditMapControllerC* GetMapPage() const { return m_map; }

    void OnControllerActivated() override;
    void OnControllerClosed(long code) override;
    void OnTabChange(unsigned char newIndex, unsigned char oldIndex) override;
    void OnF1Pressed() override;

private:
    void BringForward(int page);

    PlaneNewEditModelC* m_model;
    std::unique_ptr<ABL::GeometryPointIteratorC> m_cursor;
    bool m_stored;
    bool m_firstTabChange = true;
    PlaneNewEditGeneralPageDialogC* m_general;
    PlaneNewEditPointsPageControllerC* m_points;
    PlaneNewEditOriginPageDialogC* m_origin;
    PlaneNewEditOffsetPageDialogC* m_offset;
    PlaneNewEditMapControllerC* m_map;
};

} // namespace REP
