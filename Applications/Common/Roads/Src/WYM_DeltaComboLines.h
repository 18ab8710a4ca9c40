#pragma once
// The four delta lines of the stake page: what is left to go to the design
// point, captioned and shown by the road configuration's stake mode (0 by
// angle and distance, 1 forward and right, 2 chainage and offset), with an
// arrow add-on for the direction when the guidance shows add-ons (guidance
// 1 and 3) and the graphic captions when it shows the bull's eye (2 and 3).
// The crown set-out shows its left and right height differences on the
// third and fourth line.
//
// Decisions:
// - The add-on is the first character of its text; without add-ons or for
//   an invalid value it is one blank.
// - Orientations 5 and 6 look back along the line when the point lies
//   behind: the first line shows the angle turned by half a turn; the second
//   line keeps the distance it shows (a distance has no side) while its
//   add-on follows the turned sign.
#include "WYM_RoadComboLine.h"

namespace WYM {

class DelValOneComboLineC : public RoadComboLineC {
public:
    static constexpr double MAX_VALUE = 9999.9999;

    DelValOneComboLineC();

    virtual void UpdateCaption();
    virtual void UpdateValue();
    void OnSetoutModelChanged(unsigned short event, unsigned long param) override;
    void OnRoadConfigModelChanged(unsigned short event, unsigned long param) override;
};

class DelValTwoComboLineC : public RoadComboLineC {
public:
    static constexpr double MAX_VALUE = 999.9999;

    DelValTwoComboLineC();

    virtual void UpdateCaption();
    virtual void UpdateValue();
    void OnSetoutModelChanged(unsigned short event, unsigned long param) override;
    void OnRoadConfigModelChanged(unsigned short event, unsigned long param) override;
};

// Cut or fill (the crown's left height difference).
class DelValThreeComboLineC : public RoadComboLineC {
public:
    static constexpr double MAX_VALUE = 999.9999;

    DelValThreeComboLineC();

    virtual void UpdateCaption();
    virtual void UpdateValue();
    void OnSetoutModelChanged(unsigned short event, unsigned long param) override;
    void OnRoadConfigModelChanged(unsigned short event, unsigned long param) override;
};

// The crown's right height difference; nothing in other set-outs.
class DelValFourComboLineC : public DelValThreeComboLineC {
public:
    DelValFourComboLineC();

    void UpdateCaption() override;
    void UpdateValue() override;
};

} // namespace WYM
