#pragma once
// The Info page of the roads measuring screen: the lines the active info
// page configuration lists for the set-out type (16 slots; empty slots at
// the end are not shown), built afresh when the page is shown or the
// configuration changes. While a second DTM is switched on (InfoPageConfigC::EV_SECOND_DTM
// with 1 on the configuration's subject) the page adds its lines: the
// second-DTM twins of the DTM lines the check-DTM configuration shows.
//
// Decisions:
// - The configured lines take their slot number (1 to 16) as id; the
//   second-DTM lines follow from 17 up, so the two never share an id, and a
//   rebuild while the second DTM is on shows them again.
#include "WYM_BaseMeasDialog.h"

namespace WYM {

class RoadInfoMeasDialogC : public BaseMeasDialogC {
public:
    static constexpr long DIALOG_ID = 47;
    static constexpr long FIRST_SECOND_DTM_LINE = 17;

    RoadInfoMeasDialogC();
    ~RoadInfoMeasDialogC() override;

    long GetCtrlId(unsigned short) const override { return END_OF_PAGE; }
    GUI::BaseCtrlC* CreateCtrl(long) override { return nullptr; }
    void OnDialogActivated() override;
    void OnDialogClosed(long code) override;
    // False without a road model.
    bool Rebuild();
    unsigned short GetLineCount() const { return m_lineCount; }
    bool AreSecondDtmLinesShown() const { return m_secondDtmShown; }

private:
    void OnInfoPageConfigChanged(unsigned short event, unsigned long param);
    // The second DTM's lines added or removed; the caller fits the label column.
    void AddSecondDtmLines();
    void RemoveSecondDtmLines();

    unsigned short m_lineCount = 0;
    unsigned short m_secondDtmLines = 0;
    bool m_secondDtmShown = false;
    OBS::ObserverC m_infoObserver;
};

} // namespace WYM
