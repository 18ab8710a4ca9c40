/*
 * Holds the rover antenna's settings as one item of the user configuration set. The constructor
 * ties the object to its place in the set, fields fixes the order of the stored record, and the
 * inherited activate calls activateInSystem to apply the values. There the heights go to the
 * status controller first, and then the name is looked up in the antenna list to choose the active
 * rover.
 */
#include "Qcf/QCF_AntennaConfig.h"

#include "Csc/CSC_CommonStatusController.h"
#include "Qcf/QCF_CorvoConfigImpl.h"
#include "Qcf/QCF_ItemRecord.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyCollection.h"
#include "Qsc/QSC_CorvoSystemController.h"

namespace QCF {

static_assert(AntennaConfigC::RECORD_SIZE <= AntennaConfigC::MIN_ROOM);

// The header declares this instantiation extern, so other sources link against the one made here.
template class CorvoConfigC<USR::CorvoUserConfigSetC, AntennaConfigC>;

namespace {
constexpr unsigned char ANTENNA_CONFIG_RECORD_VERSION = 2;
}

AntennaConfigC::AntennaConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oAntennaConfig);
}

void AntennaConfigC::setDefault()
{
    m_staticHeight = AntennaHeightT();
    m_movingHeight = AntennaHeightT();
    std::fill(std::begin(m_wszRoverName), std::end(m_wszRoverName), u'\0');
}

void AntennaConfigC::setRoverAntennaName(const char16_t* name)
{
    unsigned i = 0;
    // Stops at index 30 of 31 at the latest, so the fill below still writes a terminator; a null
    // name leaves the whole array zero.
    for (; name != nullptr && i + 1 < NAME_LENGTH && name[i] != u'\0'; ++i) {
        m_wszRoverName[i] = name[i];
    }
    std::fill(m_wszRoverName + i, std::end(m_wszRoverName), u'\0');
}

void AntennaConfigC::fields(CCF::RecordArchiveC& archive)
{
    archive.field(m_staticHeight.height);
    archive.field(m_staticHeight.vertical);
    archive.field(m_movingHeight.height);
    archive.field(m_movingHeight.vertical);
    archive.countedText(m_wszRoverName, NAME_LENGTH);
}

const REC::ItemFormatT AntennaConfigC::RECORD_FORMAT{{ANTENNA_CONFIG_RECORD_VERSION}, MIN_ROOM, MIN_ROOM};

long AntennaConfigC::activateInSystem(USR::CorvoUserConfigSetC* set)
{
    if (QSC::CorvoSystemControllerC* system = set->getCorvoSystemController()) {
        CSC::CommonStatusControllerC* status = system->getCommonStatusController();
        // On RC_NOTOK, activate puts the previous item back if its restore flag is set, which also
        // undoes a static height accepted before the moving one was refused.
        if (status->setStaticAntennaHeight(m_staticHeight.height, m_staticHeight.vertical) != CPI::RC_OK ||
            status->setMovingAntennaHeight(m_movingHeight.height, m_movingHeight.vertical) != CPI::RC_OK) {
            return CPI::RC_NOTOK;
        }
    }
    CorvoConfiguratorC* configurator = getCorvoConfigurator();
    ANT::AntennaProxyCollectionC* antennas =
        configurator != nullptr ? configurator->getAntennaProxyCollection() : nullptr;
    if (antennas == nullptr) {
        SYS_panicRel("pAntCollection != 0", SYS_PANIC_TYPE, 0, 0, "QCF_AntennaConfig", __LINE__);
        return CPI::RC_OK;
    }
    // A name that is not in the list falls back to the list's default antenna.
    ANT::AntennaProxyPtrT rover = antennas->findByName(m_wszRoverName);
    // Refused only when the list has no antenna at all: the active rover
    // antenna then stays as it was.
    (void)antennas->setActiveRover(rover ? rover : antennas->getDefault());
    return CPI::RC_OK;
}

} // namespace QCF
