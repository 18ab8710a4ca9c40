#pragma once
// The base of the reference plane's map pages: the map in the job's grid
// or in the plane's own system (SHIFT F1 switches, the choice kept for
// every plane map in the temporary archive (10035, 5) as one bool), the
// slice width of the settings (mode 0: 100 m), the map fitted once, and
// two distance labels (perpendicular distance, height difference) at the
// page's corners. The new/edit screen's map page shows the plane being
// defined.
//
// Decisions:
// - The pages show the map page's own layers (the job's points and
//   features, the track); the layer set of each page is not chosen apart.
// - A label reads token 91 or 92 padded to 4 characters, then ":     -----"
//   without a value, ":XXXXXX.XXX" from 999999.5 up or below -99999.5, or
//   the value in the display unit as ":%10.3f".
#include "REP_Plane.h"
#include "REP_RefPlaneModel.h"

#include "appframe/ABL_MapController.h"
#include "utilkit/String.h"

namespace REP {

class PlaneNewEditModelC;

class MapControllerC : public ABL::MapControllerC {
public:
    static constexpr unsigned long ARCHIVE_APPLICATION = 10035;
    static constexpr unsigned long ARCHIVE_VIEW = 5;

    MapControllerC(long mapNumber, RefPlaneModelC* planeModel);

    // The plane whose map system the plane view uses; false without one.
    virtual bool GetPlane(PlaneC& plane);
    virtual void SetMapFunctionKeys();

    void OnInitController() override;
    void OnControllerActivated() override;
    void OnControllerClosed(long code) override;
    void OnTabActivated() override;
    void OnMapSHF1Pressed() override;
    void OnMapSHF5Pressed() override {}

    void AddDistanceLabels();
    void UpdateDistanceLabels(const RefPlaneModelC::DistanceT& a, const RefPlaneModelC::DistanceT& b);
    // The text of a label: `token` of the texts and the slot's value.
    static StringC LabelText(unsigned short token, const RefPlaneModelC::DistanceT& slot);

protected:
    RefPlaneModelC* GetPlaneModel() const { return m_planeModel; }

private:
    void ShowViewKey();

    RefPlaneModelC* m_planeModel;
    bool m_fitted = false;
};

class PlaneNewEditMapControllerC : public MapControllerC {
public:
    explicit PlaneNewEditMapControllerC(PlaneNewEditModelC* model);

    bool GetPlane(PlaneC& plane) override;
    bool CanRun(unsigned long flags) const override { return (flags & WR_TabbedDialog) != 0; }
    void SetMapFunctionKeys() override;
    void OnTabActivated() override;

private:
    PlaneNewEditModelC* m_model;
};

} // namespace REP
