#pragma once
// Derives from the rate nodes of all users the one position rate the
// status controller asks of the position engine and the one observation
// rate asked of the measurement engine: the fastest rate any user needs,
// on the ladder 50, 100, 200, 500 and 1000 ms.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Uti/BSS_UTI_RateList.h"

#include <cstdint>

namespace CDV::MEC {
class MeasEngControllerC;
}

namespace CSC {

class CommonStatusControllerC;

class RateControllerC {
public:
    class PosRateListC : public BSS::UTI::RateListC {
    public:
        explicit PosRateListC(RateControllerC& controller) : m_controller(controller) {}
        void update() override;

    private:
        RateControllerC& m_controller;
    };
    class ObsRateListC : public BSS::UTI::RateListC {
    public:
        explicit ObsRateListC(RateControllerC& controller) : m_controller(controller) {}
        void update() override;

    private:
        RateControllerC& m_controller;
    };

    RateControllerC();
    ~RateControllerC();
    RateControllerC(const RateControllerC&) = delete;
    RateControllerC& operator=(const RateControllerC&) = delete;

    void connect(CommonStatusControllerC& status);
    void disconnect(CommonStatusControllerC& status);
    // RC_NOTOK for null.
    [[nodiscard]] long attachMEController(CDV::MEC::MeasEngControllerC* controller);
    // RC_NA unless it is the attached one.
    [[nodiscard]] long detachMEController(CDV::MEC::MeasEngControllerC* controller);

    // A rate of 0 is no need.
    void setUserPosRate(unsigned long rate);
    unsigned long getUserPosRate() const { return m_userNode.getRate(); }
    unsigned long getCurrPosRate();
    unsigned long getCurrObsRate();
    BSS::UTI::RateListC* getPosRateList() { return &m_posList; }
    BSS::UTI::RateListC* getObsRateList() { return &m_obsList; }

    // Bits of the rates a list holds, and the ladder rate they need.
    static uint8_t rateMap(BSS::UTI::RateListC& list);
    static unsigned long neededRate(uint8_t map);

private:
    void positionListChanged();
    void observationListChanged();
    void applyPositionRate(unsigned long rate);
    void applyObservationRate(unsigned long rate);

    // Serialises the applying of rates computed on different tasks.
    BSS::TSK::MutexC m_applyLock;
    CommonStatusControllerC* m_status = nullptr;
    CDV::MEC::MeasEngControllerC* m_meController = nullptr;
    uint32_t m_posRate = 1000;
    uint32_t m_obsRate = 1000;
    PosRateListC m_posList{*this};
    ObsRateListC m_obsList{*this};
    BSS::UTI::RateNodeC m_userNode{1000};
};

} // namespace CSC
