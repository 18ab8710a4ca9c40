#pragma once
// The base of the map screens: a controller that shows a map page
// (MapDialogC) of a job, its map keys, and the map's events.
//
// Decisions of this stand-in:
// - The map page is made by OnInitController unless the page set its own
//   before (SetMapDialog, which takes it over); it is the controller's
//   dialog 1 and is shown (a screen with a dialog 1 of its own shows that: no map). Its job is the one given to the
//   constructor, else the measurement job (JobHelperC::Open(1)), which the
//   controller holds while it lives; without either the map is empty. The
//   constructor's kind and flags are kept (GetKind, GetFlags) and change
//   nothing; the parent controller is kept for the page (GetParentController).
// - Map keys are the map page's soft keys: index 0-5 F1-F6, 6-11 SHIFT
//   F1-F6. The framework's are F2 zoom in (ZOOM+), SHIFT F2 zoom out
//   (ZOOM-), SHIFT F4 fit the map (FIT) and SHIFT F5 redraw it (REDRW),
//   each the base handler of its On...Pressed. SetMapFunctionKey shows a
//   definition's text and flag on a key whose press runs the controller's
//   OnMap...Pressed of that key (a definition's command runs instead when
//   it carries one); HideMapFunctionKeys takes a key off. Keys may be set
//   before the page exists and are given to it when it is made.
// - The map page's subject (GetDlgSubject) reaches OnEventArrived; the
//   base redraws the map on a selection (MapDialogC::EV_Selection) unless
//   its parameter is MapDialogC::c_noRedraw. GetSelection is the map's selection, null without a page.
// - SetConfigManuallyToLocalGrid and SetConfigManuallyToWGS84 set the
//   maps' datum view (MapConfigC); the first answers whether it changed.
// - OnActiveControllerClosed is the toolkit's: the closed child is
//   destroyed.
// - A view in a system of the screen's own (SetTrafo, UseTrafo): the
//   transformation takes points of the job's local grid (X easting, Y
//   northing, Z height; a geographic point is first converted with the
//   active coordinate system) into the view, whose X and Y are the map's
//   and whose Z is the distance from the view's plane. While it is used
//   every layer of the map page draws through it, and a point farther than
//   half the slice width from that plane (SetSliceWidth, metres; 100 until
//   set) is left off; the map is fitted anew at each switch. SetTrafo
//   answers false without a map page (nothing changes); UseTrafo(false)
//   puts the map back into its own frame.
// - A screen whose map is a page of a tabbed dialog of its own hands the
//   page over with SetMapPage: the controller keeps it, sets its keys and
//   hears its subject as for its own map page, but leaves it in the tabbed
//   dialog (it is no dialog 1 of the controller and OnInitController does
//   not show it).
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_MapDialog.h"
#include "GMP_TransformOperands.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"

#include <array>
#include <initializer_list>

namespace ABL {

class MapControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long c_mapDialogId = 1;

    MapControllerC(long kind, ODM::DbDatabaseC* database, GUI::ControllerC* parent, unsigned long flags);
    ~MapControllerC() override;

    virtual void OnMapF1Pressed() {}
    virtual void OnMapF2Pressed();
    virtual void OnMapF3Pressed() {}
    virtual void OnMapF4Pressed() {}
    virtual void OnMapF5Pressed() {}
    virtual void OnMapF6Pressed() {}
    virtual void OnMapSHF1Pressed() {}
    virtual void OnMapSHF2Pressed();
    virtual void OnMapSHF3Pressed() {}
    virtual void OnMapSHF4Pressed();
    virtual void OnMapSHF5Pressed();
    virtual void OnMapSHF6Pressed() {}
    // An event of the map page's subject.
    virtual void OnEventArrived(unsigned short event, unsigned long param);

    void OnInitController() override;

    [[nodiscard]] MapDialogC* GetMapDialog() const { return m_mapDialog; }
    // Takes the page over as dialog 1; false for null or when there is one.
    bool SetMapDialog(MapDialogC* dialog);
    // Keeps a map page that a tabbed dialog of this controller owns; false
    // for null or when there is a map page.
    bool SetMapPage(MapDialogC* page);
    // The model the map page is made on: the controller's.
    [[nodiscard]] GUI::ModelC* GetMapModel() const { return GetModel(); }
    // The layer joins the map page (MapDialogC::AddLayer); false without page.
    bool AddLayer(const GMP::RefCountPtrC<GUI::LayerC>& layer);
    [[nodiscard]] SelectionC* GetSelection() const;
    // Redraws the map so that it shows the selection as it is now.
    void DrawSelected();
    // Shows or hides the track layer's objects `ids` (one not tracked yet
    // is left alone); hidden ones leave the map at once, shown ones come
    // back with the next redraw.
    void ShowTrackingObjects(std::initializer_list<long> ids, bool visible);
    [[nodiscard]] OBS::SubjectC* GetDlgSubject() const;

    void SetMapFunctionKey(int index, const FKDef& definition);
    void HideMapFunctionKeys(int index);

    bool SetConfigManuallyToLocalGrid();
    void SetConfigManuallyToWGS84();

    [[nodiscard]] bool SetTrafo(const GMP::TransformationC& trafo);
    void UseTrafo(bool use);
    [[nodiscard]] bool IsTrafoUsed() const { return m_trafoUsed; }
    void SetSliceWidth(double width) { m_view.sliceWidth = width; }
    [[nodiscard]] double GetSliceWidth() const { return m_view.sliceWidth; }

    [[nodiscard]] long GetKind() const { return m_kind; }
    [[nodiscard]] unsigned long GetFlags() const { return m_flags; }
    [[nodiscard]] GUI::ControllerC* GetParentController() const { return m_parent; }
    [[nodiscard]] ODM::DbDatabaseC* GetDatabase() const { return m_job.GetDatabase(); }

private:
    // Runs the controller's map key handlers for the map page's keys.
    class MapKeysC : public GUI::FunctionKeyI {
    public:
        explicit MapKeysC(MapControllerC& controller) : m_controller(controller) {}
        void OnF1Pressed() override { m_controller.OnMapF1Pressed(); }
        void OnF2Pressed() override { m_controller.OnMapF2Pressed(); }
        void OnF3Pressed() override { m_controller.OnMapF3Pressed(); }
        void OnF4Pressed() override { m_controller.OnMapF4Pressed(); }
        void OnF5Pressed() override { m_controller.OnMapF5Pressed(); }
        void OnF6Pressed() override { m_controller.OnMapF6Pressed(); }
        void OnSHF1Pressed() override { m_controller.OnMapSHF1Pressed(); }
        void OnSHF2Pressed() override { m_controller.OnMapSHF2Pressed(); }
        void OnSHF3Pressed() override { m_controller.OnMapSHF3Pressed(); }
        void OnSHF4Pressed() override { m_controller.OnMapSHF4Pressed(); }
        void OnSHF5Pressed() override { m_controller.OnMapSHF5Pressed(); }
        void OnSHF6Pressed() override { m_controller.OnMapSHF6Pressed(); }

    private:
        MapControllerC& m_controller;
    };

    // The view of SetTrafo.
    class TrafoViewC : public GUI::ViewTransformI {
    public:
        [[nodiscard]] bool ToView(double x, double y, double z, const GUI::SpatialReferencePtrT& reference,
                                  GUI::MapPointT& out) const override;
        GMP::TransformationC trafo;
        double sliceWidth = 100.0;
    };

    void MapEvent(unsigned short event, unsigned long param) { OnEventArrived(event, param); }
    void TakeMapPage(MapDialogC* page);

    long m_kind;
    unsigned long m_flags;
    GUI::ControllerC* m_parent;
    JobHelperC m_job;
    MapDialogC* m_mapDialog = nullptr;
    bool m_mapIsPage = false;
    MapKeysC m_mapKeys{*this};
    std::array<FKDef, GUI::FK_COUNT> m_keys;
    OBS::ObserverC m_observer;
    TrafoViewC m_view;
    bool m_trafoUsed = false;
};

} // namespace ABL
