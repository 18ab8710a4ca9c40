#pragma once
// The input and special lines of the measuring pages: the defined chainage
// (entered, checked against the task range and the road's stationing
// scopes), its increment, the defined chainage shown read only, the
// centreline element type and the two stake offsets.
//
// Decisions:
// - A chainage outside the task range is warned about and stored all the
//   same; so are the stake offsets the zig-zag rules warn about.
// - The defined chainage counts as set when its chainage value is valid
//   (an entered chainage has no distance along the centreline until the
//   layer gives it one).
// - The layer range message names the smallest and largest chainage of the
//   selected layer's centreline stationing.
// - The measuring screens' shared subject (GetMeasControllerSubject) lives
//   as long as the library: it carries 5003, the result of the defined
//   chainage check, from the measuring controller to the defined chainage
//   line.
#include "WYM_RoadComboLine.h"

namespace WYM {

// Events of the defined chainage line and of the measuring screens.
enum DefinedChainageEventT : unsigned short {
    EV_DEF_CHAINAGE_SET = 36,
    EV_DEF_CHAINAGE_CHECKED = 5003,
    EV_DEF_CHAINAGE_ENTERED = 5004,
};

OBS::SubjectC* GetMeasControllerSubject();

class DefStaComboLineC : public RoadComboLineC {
public:
    DefStaComboLineC();
    ~DefStaComboLineC() override;

    void OnSetoutModelChanged(unsigned short event, unsigned long param) override;
    void OnInputChanged(unsigned short event, unsigned long param) override;
    void OnProjectConfigModelChanged(unsigned short event, unsigned long param) override;
    void OnMeasControllerEvent(unsigned short event, unsigned long param);
    void OnRoadModelEvent(unsigned short event, unsigned long param);

private:
    void CheckDefinedChainage(unsigned short event);
    void ShowChainage(long valueId);
    void SetChainFormat(long format);

    OBS::ObserverC m_controllerObserver;
    OBS::ObserverC m_roadModelObserver;
};

class DefStaIncComboLineC : public RoadComboLineC {
public:
    DefStaIncComboLineC();

    void OnInputChanged(unsigned short event, unsigned long param) override;
};

// The defined chainage, read only.
class DefStaOutComboLineC : public ChainageOutComboLineC {
public:
    DefStaOutComboLineC();

    void OnSetoutModelChanged(unsigned short event, unsigned long param) override;
};

// The type of the centreline element at the current chainage, as a text.
class ActTypCtlComboLineC : public RoadComboLineC {
public:
    ActTypCtlComboLineC();

    void OnSetoutModelChanged(unsigned short event, unsigned long param) override;
};

// The stake offsets; then the set-out runs again for them.
class DefHosStkRefComboLineC : public DistanceInComboLineC {
public:
    DefHosStkRefComboLineC();

    void OnInputChanged(unsigned short event, unsigned long param) override;
};

class DefVosStkRefComboLineC : public DistanceInComboLineC {
public:
    DefVosStkRefComboLineC();

    void OnInputChanged(unsigned short event, unsigned long param) override;
};

} // namespace WYM
