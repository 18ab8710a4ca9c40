#include "Csc/CSC_RateController.h"

#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"

namespace CSC {

using BSS::TSK::GuardC;

namespace {

// Rate bands of the map, fastest last.
constexpr uint8_t BAND_1000 = 0x01;
constexpr uint8_t BAND_500 = 0x02;
constexpr uint8_t BAND_200 = 0x04;
constexpr uint8_t BAND_100 = 0x08;
constexpr uint8_t BAND_50 = 0x10;

// Holds the read locks of both lists, position list first.
class BothListsReadC {
public:
    BothListsReadC(BSS::UTI::RateListC& pos, BSS::UTI::RateListC& obs) : m_pos(*pos.getReadLock()), m_obs(*obs.getReadLock())
    {
    }

private:
    GuardC m_pos;
    GuardC m_obs;
};

} // namespace

void RateControllerC::PosRateListC::update()
{
    m_controller.positionListChanged();
}

void RateControllerC::ObsRateListC::update()
{
    m_controller.observationListChanged();
}

RateControllerC::RateControllerC()
{
    m_posList.attach(&m_userNode);
}

RateControllerC::~RateControllerC()
{
    m_userNode.removeFromList();
}

uint8_t RateControllerC::rateMap(BSS::UTI::RateListC& list)
{
    uint8_t map = 0;
    for (BSS::TSK::NodeC* n = list.getFirst(); n != nullptr; n = list.getNext(n)) {
        const unsigned long rate = static_cast<BSS::UTI::RateNodeC*>(n)->getRate();
        if (rate == 0) {
            continue;
        }
        map |= rate >= 1000 ? BAND_1000 : rate >= 500 ? BAND_500 : rate >= 200 ? BAND_200 : rate >= 100 ? BAND_100 : BAND_50;
    }
    return map;
}

unsigned long RateControllerC::neededRate(uint8_t map)
{
    if (map & BAND_50) {
        return 50;
    }
    if ((map & BAND_100) || ((map & BAND_500) && (map & BAND_200))) {
        return 100;
    }
    if (map & BAND_200) {
        return 200;
    }
    if (map & BAND_500) {
        return 500;
    }
    return 1000;
}

void RateControllerC::positionListChanged()
{
    unsigned long posRate = 0;
    unsigned long obsRate = 0;
    {
        BothListsReadC read(m_posList, m_obsList);
        const uint8_t posMap = rateMap(m_posList);
        posRate = neededRate(posMap);
        obsRate = neededRate(posMap | rateMap(m_obsList));
    }
    applyPositionRate(posRate);
    applyObservationRate(obsRate);
}

void RateControllerC::observationListChanged()
{
    unsigned long obsRate = 0;
    {
        BothListsReadC read(m_posList, m_obsList);
        obsRate = neededRate(rateMap(m_posList) | rateMap(m_obsList));
    }
    applyObservationRate(obsRate);
}

void RateControllerC::applyPositionRate(unsigned long rate)
{
    GuardC guard(m_applyLock);
    if (rate == m_posRate) {
        return;
    }
    m_posRate = static_cast<uint32_t>(rate);
    if (m_status != nullptr) {
        m_status->setPositionRate(rate);
    }
}

void RateControllerC::applyObservationRate(unsigned long rate)
{
    GuardC guard(m_applyLock);
    if (rate == m_obsRate) {
        return;
    }
    // An engine that refuses the rate keeps its own: the rate kept is the
    // engine's, so the next change of the lists asks for it again.
    if (m_meController != nullptr && m_meController->setRateMsg0D(rate) != CPI::RC_OK) {
        return;
    }
    m_obsRate = static_cast<uint32_t>(rate);
}

void RateControllerC::connect(CommonStatusControllerC& status)
{
    GuardC guard(m_applyLock);
    m_status = &status;
    m_status->setPositionRate(m_posRate);
}

void RateControllerC::disconnect(CommonStatusControllerC&)
{
    GuardC guard(m_applyLock);
    m_status = nullptr;
}

long RateControllerC::attachMEController(CDV::MEC::MeasEngControllerC* controller)
{
    BothListsReadC read(m_posList, m_obsList);
    if (controller == nullptr) {
        return CPI::RC_NOTOK;
    }
    GuardC guard(m_applyLock);
    m_meController = controller;
    // Usually before the engine starts, which keeps the rate for its start
    // sequence. A running engine that refuses keeps its own, and the rate
    // kept here is the engine's, so the next change of the lists asks again;
    // the engine is attached all the same.
    if (controller->setRateMsg0D(m_obsRate) != CPI::RC_OK) {
        m_obsRate = static_cast<uint32_t>(controller->getRateMsg0D());
    }
    return CPI::RC_OK;
}

long RateControllerC::detachMEController(CDV::MEC::MeasEngControllerC* controller)
{
    BothListsReadC read(m_posList, m_obsList);
    GuardC guard(m_applyLock);
    if (controller == nullptr || controller != m_meController) {
        return CPI::RC_NA;
    }
    m_meController = nullptr;
    return CPI::RC_OK;
}

void RateControllerC::setUserPosRate(unsigned long rate)
{
    m_userNode.setRate(rate);
    positionListChanged();
    GuardC guard(m_applyLock);
    if (m_status != nullptr) {
        m_status->setUserPosRate(rate);
    }
}

unsigned long RateControllerC::getCurrPosRate()
{
    GuardC guard(m_applyLock);
    return m_posRate;
}

unsigned long RateControllerC::getCurrObsRate()
{
    BothListsReadC read(m_posList, m_obsList);
    GuardC guard(m_applyLock);
    return m_obsRate;
}

} // namespace CSC
