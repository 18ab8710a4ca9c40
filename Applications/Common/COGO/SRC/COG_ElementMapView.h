#pragma once
// What the line and arc map pages share: the active input line whose point
// a pick takes (mirrored in the model's active line), its prompt on the
// message line, the active line's point selected when the page is shown
// (a line without a point to pick makes the start point's active), and a
// pick taken into the model, the calculation run again from the inputs and
// the drawing refreshed. In plot mode (the result screen's map, on the
// result screen's model) the page only draws: no selection, prompt or pick.
#include "COG_MapView.h"

#include "Api/ODM_DbTechnicalPointRef.h"
#include "utilkit/String.h"

namespace COG {

class ElementModelC;

class ElementMapViewC : public COGOMapViewControllerC {
public:
    void SetActiveControl(long control);
    long GetActiveControl() const { return GetActiveControlID(); }

    void OnMapActivated() override;
    void OnMapEvent(unsigned short event, unsigned long parameter) override;

protected:
    explicit ElementMapViewC(bool plotMode);
    // The calculation's model, also through a result screen's model.
    ElementModelC* Element() const;

    // The prompt token of a pick line; 0 for another line.
    virtual unsigned short PromptOf(long control) const = 0;
    // The point of pick line `control` (null for another line).
    virtual ODM::DbTechnicalPointRefC PointOf(long control) const = 0;
    // Takes the point `id` picked for `control`; the line picked next.
    virtual long TakePick(long control, const ODM::DbTechnicalPointRefC& point, const StringC& id) = 0;
    // The calculation of the screen the page belongs to, from its inputs.
    virtual void Recalculate() = 0;

private:
    void UpdateMessageLine() const;
};

} // namespace COG
