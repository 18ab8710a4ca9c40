#pragma once
// The point editor: the id and the coordinates of one job point
// (ABL_DMPointEditModel.h), stored back into the job with STORE (F1).
//
// Decisions of this stand-in:
// - The editor takes only a DMPointEditModelC (or null). It reads the
//   point when it first opens; a model without a point (or a point the job
//   no longer has) shows empty lines, and STORE answers framework message
//   463 and stores nothing.
// - The point id belongs to the point's abstract point, which every point
//   of that id shares: a changed id renames the abstract point, so all
//   points of the old id take the new one. An id another abstract point of
//   the job holds (also one whose points are all deleted) is refused with
//   framework message 65 naming the id.
// - Asked for edit page 5 the editor opens on its averaging page (a second
//   tab, ABL_DMPointAveragingPage.h): the measurements of the point's id
//   the model's averaging helper takes (without a helper: the id's
//   measurements in the model's job), against the edited point, which is
//   then the id's average point. ENTER on a measurement leaves it out of
//   the average (averaging status bit value 1), or takes it in again, in a
//   transaction of its own; the helper then keeps the id's average point
//   anew (AverageHelperC::CalculateAverage), and the editor shows it. A
//   change that would leave fewer than two measurements in the average is
//   refused, the message line saying so (text 6000 with the number left):
//   the average point would keep a position the measurements in use no
//   longer give.
// - The store writes, in one transaction of the model's job, the id and the
//   shown position (its reference system and classification as they were);
//   a job database error shows the database error box (9997), and the
//   transaction is aborted, so nothing of the edit is stored.
#include "appframe/ABL_DMPointEditModel.h"
#include "appframe/ABL_DMPointScreen.h"

#include <memory>

namespace ABL {

class AverageHelperC;
class DMPointAveragingPageC;

class DMPointEditControllerC : public DMPointScreenC {
public:
    explicit DMPointEditControllerC(DMPointEditModelC* model = nullptr);
    ~DMPointEditControllerC() override;

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    [[nodiscard]] DMPointEditModelC* GetPointEditModel() const
    {
        return static_cast<DMPointEditModelC*>(GetModel());
    }

    void OnInitController() override;

protected:
    [[nodiscard]] bool CheckPointId(const StringC& id) override;
    [[nodiscard]] bool Store() override;

private:
    // Leaves `measurement` out of the average or takes it in again.
    void ToggleAveraging(const ODM::DbTechnicalPointRefC& measurement);
    // The helper the averaging page works with: the model's, else one of
    // the edited point's id.
    [[nodiscard]] AverageHelperC& Averaging();
    void ShowAveraging();

    // Whether the model names a point to edit; tells the user when not.
    [[nodiscard]] bool HasPoint() const;

    // The id the point had when it was read.
    StringC m_readId;
    DMPointAveragingPageC* m_averaging = nullptr;
    std::unique_ptr<AverageHelperC> m_ownHelper;
};

} // namespace ABL
