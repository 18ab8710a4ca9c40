#pragma once
// The DTM check (set-out type 507): the measured position against the
// task's terrain model, without road alignment (the framework skips the
// projection, the cut and the shifts): the DTM height under the position
// (with the task's vertical DTM shift and the stake height difference),
// the height difference, the flow direction and ratio of the triangle.
//
// Decisions:
// - The height difference is measured minus design height, also for an
//   entered design height; its text is "Cut" above 0, else "Fill", and it
//   is stored only when the difference is known.
// - A task without a selected DTM leaves the DTM name invalid.
// - A position off the DTM empties the values and is told once per
//   excursion; the next position on the DTM re-arms the message.
#include "WYM_SetoutMethod.h"
#include "WYM_SetoutModel.h"

namespace WYM {

class DtmModelC : public SetoutModelC {
public:
    DtmModelC();

    [[nodiscard]] bool StorePointResult(const ODM::DbPointResultRefC& point) override;
    [[nodiscard]] bool StoreApplSettings() override;
    bool IsOutsideReported() const { return m_outsideReported; }
    void SetOutsideReported(bool reported) { m_outsideReported = reported; }

protected:
    void SetSetoutTypeText(DbHeaderAccessorC& header) const override;

private:
    bool m_outsideReported = false;
};

class CheckDTMSetoutMethodC : public SetoutMethodI {
public:
    CheckDTMSetoutMethodC();

    bool SetFixedModelData() override;
    long SetDefCoordsToDefChainage() override { return SR_OK; }
    void OnRoadModelChanged(unsigned short event, unsigned long param) override;
    long CutLayer() override { return SR_OK; }
    void CalcSetoutValues() override;
    void AddPlotLines() override {}
};

} // namespace WYM
