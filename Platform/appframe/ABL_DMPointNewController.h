#pragma once
// The new-point screen: the point id and the coordinates of a new job
// point, proposed by its model (ABL_DMPointNewModel.h) and stored into the
// model's job with STORE (F1).
//
// Decisions of this stand-in:
// - The screen makes an empty model of its own; SetModel takes only a
//   DMPointNewModelC (or null, which gives it an empty one again). The
//   model's proposal is shown when the screen first opens and when a model
//   is set later; UpdatePointID and UpdateCoords change what is shown.
// - An id the job holds already (a point of it that is not deleted) is
//   asked about: framework question 7064 with the id; yes stores another
//   point of that id (a point the job can then average with the earlier
//   ones), no (the default) stores nothing.
// - The store makes, in one transaction of the model's job, the abstract
//   point of the id when the job has none (a deleted point's stays the
//   id's) and a technical point with the shown position, classified as
//   proposed, and the current time as its time stamp; the model then holds
//   both. Without a job framework message 7065 answers; a job database
//   error shows the database error box (9997); either way nothing is
//   stored and the screen stays open.
// - A deriving screen may run the store inside a transaction of its own
//   (to write what belongs to the point with it): the store then joins it
//   and writes no checkpoint, so the point reaches the job with the rest
//   of that transaction's work or not at all.
#include "appframe/ABL_DMPointNewModel.h"
#include "appframe/ABL_DMPointScreen.h"

namespace ABL {

class DMPointNewControllerC : public DMPointScreenC {
public:
    DMPointNewControllerC();

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    [[nodiscard]] DMPointNewModelC* GetPointNewModel() const { return static_cast<DMPointNewModelC*>(GetModel()); }

    void UpdatePointID(const StringC& id);
    void UpdateCoords(const SDI::PositionC& position);

    void OnInitController() override;

protected:
    [[nodiscard]] bool CheckPointId(const StringC& id) override;
    [[nodiscard]] bool Store() override;

private:
    // Shows the model's proposal.
    void ShowProposal();
};

} // namespace ABL
