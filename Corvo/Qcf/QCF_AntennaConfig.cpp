#include "Qcf/QCF_AntennaConfig.h"

#include "Csc/CSC_CommonStatusController.h"
#include "Qcf/QCF_CorvoConfigImpl.h"
#include "Qcf/QCF_ItemRecord.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyCollection.h"
#include "Qsc/QSC_CorvoSystemController.h"

namespace QCF {

static_assert(AntennaConfigC::RECORD_SIZE <= AntennaConfigC::MIN_ROOM);

template class CorvoConfigC<USR::CorvoUserConfigSetC, AntennaConfigC>;

namespace {
constexpr unsigned char RECORD_VERSION = 2;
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
    for (; name != nullptr && i + 1 < NAME_LENGTH && name[i] != u'\0'; ++i) {
        m_wszRoverName[i] = name[i];
    }
    std::fill(m_wszRoverName + i, std::end(m_wszRoverName), u'\0');
}

long AntennaConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    unsigned char* cursor = buffer;
    REC::outHeader(cursor, RECORD_VERSION);
    BSS::BIO::outFloat(cursor, m_staticHeight.height);
    REC::outFlag(cursor, m_staticHeight.vertical);
    BSS::BIO::outFloat(cursor, m_movingHeight.height);
    REC::outFlag(cursor, m_movingHeight.vertical);
    BSS::BIO::outUint8_t(cursor, NAME_LENGTH);
    for (char16_t c : m_wszRoverName) {
        BSS::BIO::outUint16_t(cursor, c);
    }
    length = static_cast<unsigned short>(cursor - buffer);
    return CPI::RC_OK;
}

long AntennaConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    if (buffer[0] != 0 || buffer[1] != RECORD_VERSION) {
        return CPI::RC_NOTOK;
    }
    const unsigned char* cursor = buffer + 2;
    m_staticHeight.height = BSS::BIO::inFloat(cursor);
    m_staticHeight.vertical = REC::inFlag(cursor);
    m_movingHeight.height = BSS::BIO::inFloat(cursor);
    m_movingHeight.vertical = REC::inFlag(cursor);
    const unsigned count = *cursor++;
    // A count beyond the field takes the whole field; the name ends at 30.
    const unsigned copied = count <= NAME_LENGTH - 1 ? count : NAME_LENGTH;
    for (unsigned i = 0; i < copied; ++i) {
        m_wszRoverName[i] = BSS::BIO::inUint16_t(cursor);
    }
    m_wszRoverName[NAME_LENGTH - 1] = u'\0';
    return CPI::RC_OK;
}

long AntennaConfigC::activateInSystem(USR::CorvoUserConfigSetC* set)
{
    if (QSC::CorvoSystemControllerC* system = set->getCorvoSystemController()) {
        CSC::CommonStatusControllerC* status = system->getCommonStatusController();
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
    ANT::AntennaProxyPtrT rover = antennas->findByName(m_wszRoverName);
    antennas->setActiveRover(rover ? rover : antennas->getDefault());
    return CPI::RC_OK;
}

} // namespace QCF
