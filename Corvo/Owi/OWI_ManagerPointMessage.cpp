/*
 * Keeps the one point occupation that may run at a time and the reference position that decides
 * which kind it is. A reference request sets the position in m_refOccupation, raises
 * m_referenceFlag and is packed into NV-RAM; beginOccupation later reads that flag to choose
 * between a plain and a reference occupation. The public operations hold m_lock throughout, while
 * setReferencePosition, storeReference and writeOccupationMark take no lock and rely on their
 * callers holding it. After a restart, restoreReference feeds the stored request back through the
 * same setters with restoring set, so nothing is written again.
 */
#include "Owi/OWI_ManagerPointMessage.h"

#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "CVT_ConverterImpl.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "ODM_Position.h"
#include "Owi/OWI_MsgPointOccupation.h"
#include "Owi/OWI_Requests.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/OWI_Types.h"
#include "Qcf/QCF_AntennaConfig.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Qss/Qss_Hal/QSS_HAL_CorvoNvRamController.h"
#include "os/ByteCursor.h"
#include "os/ByteSink.h"
#include "os/FixedText.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace OWI {

namespace {

// NV-RAM user blocks.
constexpr unsigned char REFERENCE_FLAG_BLOCK = 2;
// Holds 1 from a successful begin until a successful end, then 0.
constexpr unsigned char MANAGER_POINT_MESSAGE_OCCUPATION_MARK_BLOCK = 3;
// Both request kinds share this block, so a newer one replaces the older whatever its kind; the
// first byte tells restoreReference which unpacker to use.
constexpr unsigned char REFERENCE_REQUEST_BLOCK = 5;
// Tags of the stored reference request (the request's QX2 subclass).
constexpr unsigned char PPR_TAG = 175;
constexpr unsigned char RTK_TAG = 147;
// The size must match what pack writes: 5 single bytes and six doubles (48) leave 17 bytes for
// pointId, which makes 70. A new field needs a new size here and the same place in pack and
// unpackPpr.
constexpr unsigned short PPR_PACKED_SIZE = 70;
// 14 single bytes, a 2-byte stationId and three doubles (24) leave 17 bytes for pointId, which
// makes 62.
constexpr unsigned short RTK_PACKED_SIZE = 62;

// Standard deviation (m) of a reference position by accuracy class.
constexpr std::array<double, 4> ACCURACY_SIGMA = {100.0, 0.5, 0.01, 0.0};
// Reference link kinds whose request carries the reference position, and
// those that leave the reference alone.
constexpr bool setsReference(unsigned char kind) { return kind == 0 || kind == 3; }
// For these kinds setRtkReference answers RESULT_DONE at once, so neither the flag nor the stored
// request changes.
constexpr bool leavesReference(unsigned char kind) { return kind == 2 || kind == 10 || kind == 12 || kind == 13; }
// Correction formats with RTCM 3 extra information.
constexpr bool isRtcm3Format(unsigned char format) { return format == 13 || format == 15; }

// The requests are kept in NV-RAM as they came, little-endian, behind a tag.
constexpr OS::ByteOrderT PACKED_ORDER = OS::ByteOrderT::LITTLE;

std::array<unsigned char, PPR_PACKED_SIZE> pack(const PprRequestT& r)
{
    // Zeroed first, so that a byte the sink does not reach is stored as 0 and not as stack
    // content.
    std::array<unsigned char, PPR_PACKED_SIZE> packed{};
    OS::ByteSinkC out(packed.data(), packed.size(), PACKED_ORDER);
    out.u8(PPR_TAG);
    out.u8(r.binary);
    out.u8(r.set);
    out.bytes(r.pointId, sizeof r.pointId);
    out.u8(r.coordinateKind);
    out.u8(r.accuracyClass);
    for (double value : r.geodetic) {
        out.f64(value);
    }
    for (double value : r.cartesian) {
        out.f64(value);
    }
    return packed;
}

// `at` points after the tag.
PprRequestT unpackPpr(const unsigned char* at)
{
    // The caller has already consumed the tag, so 69 of the 70 bytes remain. The reads below must
    // follow the order of the writes in pack, as the block carries no field names or offsets.
    OS::ByteCursorC in(at, PPR_PACKED_SIZE - 1, PACKED_ORDER);
    PprRequestT r;
    r.binary = in.u8();
    r.set = in.u8();
    in.bytes(r.pointId, sizeof r.pointId);
    // The bytes come from storage and need not hold a terminator; forcing one keeps later text
    // copies inside the array.
    r.pointId[sizeof r.pointId - 1] = '\0';
    r.coordinateKind = in.u8();
    r.accuracyClass = in.u8();
    for (double& value : r.geodetic) {
        value = in.f64();
    }
    for (double& value : r.cartesian) {
        value = in.f64();
    }
    return r;
}

std::array<unsigned char, RTK_PACKED_SIZE> pack(const RtkRequestT& r)
{
    std::array<unsigned char, RTK_PACKED_SIZE> packed{};
    OS::ByteSinkC out(packed.data(), packed.size(), PACKED_ORDER);
    // The order in these lists is the storage order that unpackRtk depends on; the tag must stay
    // first.
    for (uint8_t value : {RTK_TAG, r.binary, r.linkKind, r.format, r.port}) {
        out.u8(value);
    }
    out.i16(r.stationId);
    out.bytes(r.pointId, sizeof r.pointId);
    for (uint8_t value : {r.referenceId1, r.referenceId2, r.optionFlag, r.rtcmInput, r.rtcmVariant}) {
        out.u8(value);
    }
    for (double value : r.referencePosition) {
        out.f64(value);
    }
    for (uint8_t value : {r.accuracyClass, r.inputByte, r.rates[0], r.rates[1], r.rates[2], r.rates[3],
                          r.options[0], r.options[1], r.rtcm3Option}) {
        out.u8(value);
    }
    return packed;
}

RtkRequestT unpackRtk(const unsigned char* at)
{
    OS::ByteCursorC in(at, RTK_PACKED_SIZE - 1, PACKED_ORDER);
    RtkRequestT r;
    // The list holds pointers because the elements of an initializer list are constant copies;
    // through the pointers the loop fills r itself.
    for (uint8_t* value : {&r.binary, &r.linkKind, &r.format, &r.port}) {
        *value = in.u8();
    }
    r.stationId = in.i16();
    in.bytes(r.pointId, sizeof r.pointId);
    r.pointId[sizeof r.pointId - 1] = '\0';
    for (uint8_t* value : {&r.referenceId1, &r.referenceId2, &r.optionFlag, &r.rtcmInput, &r.rtcmVariant}) {
        *value = in.u8();
    }
    for (double& value : r.referencePosition) {
        value = in.f64();
    }
    for (uint8_t* value : {&r.accuracyClass, &r.inputByte, &r.rates[0], &r.rates[1], &r.rates[2], &r.rates[3],
                           &r.options[0], &r.options[1], &r.rtcm3Option}) {
        *value = in.u8();
    }
    return r;
}

// A WGS 84 ellipsoidal position with the accuracy class's standard
// deviation spread over the three coordinate variances.
ODM::PositionC referencePosition(const double (&coordinates)[3], unsigned char accuracyClass)
{
    using CrsT = ODM::CoordinateReferenceSystemC;
    // Indexes without a check, so accuracyClass must be 0 to 3; setReferencePosition refuses
    // others beforehand. Class 1 gives sigma 0.5 m and a variance of 0.25 / 3, about 0.083, on
    // each axis, so the three add up to sigma squared again.
    const double sigma = ACCURACY_SIGMA[accuracyClass];
    const auto variance = static_cast<float>(sigma * sigma / 3.0);
    ODM::QMatrixC q;
    q.setElem11(variance);
    q.setElem22(variance);
    q.setElem33(variance);
    ODM::PositionC position;
    position.setCRS(CrsT(CrsT::CoordSystemKindT{2}, CrsT::GeodeticDatumKindT{0}, CrsT::HeightKindT{1}));
    position.setCoords(ODM::CoordinatePointC(coordinates[0], coordinates[1], coordinates[2]));
    position.setQuality(ODM::CoordinateQualityC(1.0f, q, 0));
    return position;
}

} // namespace

ManagerPointMessageC::ManagerPointMessageC(SubControllerContainerC& container) : m_container(container) {}

ManagerPointMessageC::~ManagerPointMessageC() = default;

// Refuses while an occupation exists. The new one becomes m_occupation only after its begin
// succeeded; on failure it is destroyed on return, and the member and the NV-RAM mark stay as they
// were.
unsigned char ManagerPointMessageC::beginOccupation(const PobRequestT&, bool restoring)
{
    BSS::TSK::GuardC guard(m_lock);
    if (m_occupation) {
        return RESULT_REFUSED;
    }
    QCF::CorvoConfiguratorC* configurator = m_container.getConfigurator();
    std::unique_ptr<MsgOccupationI> occupation;
    // A reference occupation needs a set reference and no configured RTME input; with either
    // condition unmet a plain point occupation is made. A missing configurator counts as no RTME
    // input.
    if (m_referenceFlag == 0 || (configurator != nullptr && configurator->isRtmeInConfigured())) {
        occupation = std::make_unique<MsgPointOccupationC>(&m_container);
    } else {
        occupation = std::make_unique<MsgRefOccupationC>(&m_container, &m_refOccupation);
    }
    const unsigned char result = occupation->begin();
    if (result != RESULT_DONE) {
        return result;
    }
    m_occupation = std::move(occupation);
    // A restored occupation leaves the stored mark alone.
    if (!restoring) {
        writeOccupationMark(1);
    }
    return RESULT_DONE;
}

// The occupation is given up only when its end reports RESULT_DONE. With any other result it stays
// in place with its mark still 1, so the end can be requested again.
unsigned char ManagerPointMessageC::endOccupation(const PoeRequestT& request)
{
    BSS::TSK::GuardC guard(m_lock);
    if (!m_occupation) {
        return RESULT_REFUSED;
    }
    const unsigned char result = m_occupation->end(request);
    if (result == RESULT_DONE) {
        writeOccupationMark(0);
        m_occupation.reset();
    }
    return result;
}

// Despite its name this ends the occupation too: it follows the same steps as endOccupation, but
// passes subController on to endWithReplies. After RESULT_DONE a second query is refused.
unsigned char ManagerPointMessageC::queryOccupation(const PoqRequestT& request, SubControllerC& subController)
{
    BSS::TSK::GuardC guard(m_lock);
    if (!m_occupation) {
        return RESULT_REFUSED;
    }
    const unsigned char result = m_occupation->endWithReplies(request, subController);
    if (result == RESULT_DONE) {
        writeOccupationMark(0);
        m_occupation.reset();
    }
    return result;
}

bool ManagerPointMessageC::isOccupationRunning()
{
    BSS::TSK::GuardC guard(m_lock);
    return m_occupation != nullptr;
}

QSC::SVY::RefOccupationC& ManagerPointMessageC::getRefOccupation()
{
    BSS::TSK::GuardC guard(m_lock);
    return m_refOccupation;
}

bool ManagerPointMessageC::isReferenceSet()
{
    BSS::TSK::GuardC guard(m_lock);
    return m_referenceFlag != 0;
}

bool ManagerPointMessageC::setReferencePosition(const double (&coordinates)[3], unsigned char accuracyClass,
                                                const char* pointId)
{
    QCF::AntennaConfigC antenna;
    // The class is checked first because it later indexes ACCURACY_SIGMA, and the antenna must be
    // read successfully before its static height is used below.
    if (accuracyClass >= ACCURACY_SIGMA.size() || m_container.getConfigurator() == nullptr ||
        antenna.get() != CPI::RC_OK) {
        return false;
    }
    const QCF::AntennaHeightT& height = antenna.getStaticHeight();
    if (m_refOccupation.setRefOutPosition(referencePosition(coordinates, accuracyClass), height.height,
                                          height.vertical) != CPI::RC_OK) {
        return false;
    }
    // One element longer than the loop can fill and zeroed, so the id is terminated even when
    // pointId uses the full POINT_ID_LENGTH.
    char16_t id[QSC::SVY::RefOccupationC::POINT_ID_LENGTH + 1] = {};
    for (unsigned i = 0; i < QSC::SVY::RefOccupationC::POINT_ID_LENGTH && pointId[i] != '\0'; ++i) {
        // Going through unsigned char prevents sign extension where char is signed: byte 0xE9
        // becomes 0x00E9, not 0xFFE9.
        id[i] = static_cast<unsigned char>(pointId[i]);
    }
    return m_refOccupation.setDbInfo(0, id) == CPI::RC_OK;
}

// With set equal to 0 only the flag is cleared; the position in m_refOccupation stays but is no
// longer chosen by beginOccupation. Otherwise a reference is refused without a status controller
// or while it reports reference mode, and the flag rises only after the position was accepted.
unsigned char ManagerPointMessageC::setPostProcessingReference(const PprRequestT& request, bool restoring)
{
    BSS::TSK::GuardC guard(m_lock);
    if (request.set == 0) {
        m_referenceFlag = 0;
    } else {
        CSC::CommonStatusControllerC* status = m_container.getStatusController();
        if (status == nullptr || status->isRefMode()) {
            return RESULT_REFUSED;
        }
        double coordinates[3] = {request.geodetic[0], request.geodetic[1], request.geodetic[2]};
        // Kind 1 brings cartesian coordinates, and the conversion overwrites the geodetic values
        // copied above; any other kind uses those values as they came.
        if (request.coordinateKind == 1) {
            CVT::ConverterImplC converter;
            bool orthometric = false;
            float undulation = 0.0f;
            bool undulationValid = false;
            converter.convertWGS84Cartesian2WGS84Ellipsoidal(request.cartesian, orthometric, undulation,
                                                             undulationValid, coordinates);
        }
        char pointId[POINT_ID_SIZE] = {};
        OS::copyText(pointId, request.pointId);
        if (!setReferencePosition(coordinates, request.accuracyClass, pointId)) {
            return RESULT_REFUSED;
        }
        m_referenceFlag = 1;
    }
    if (!restoring) {
        const auto packed = pack(request);
        if (!storeReference(packed.data(), PPR_PACKED_SIZE)) {
            return RESULT_REFUSED;
        }
    }
    return RESULT_DONE;
}

// Unlike the post-processing request, this one is not checked against reference mode. For the
// kinds that set the reference, position, CMR information and, for formats 13 and 15, RTCM 3
// information must all be accepted before the flag rises.
unsigned char ManagerPointMessageC::setRtkReference(const RtkRequestT& request, bool restoring)
{
    BSS::TSK::GuardC guard(m_lock);
    if (leavesReference(request.linkKind)) {
        return RESULT_DONE;
    }
    if (setsReference(request.linkKind)) {
        char pointId[POINT_ID_SIZE] = {};
        OS::copyText(pointId, request.pointId);
        QSC::SVY::RefCMRExtraInfoT cmr;
        // The one point id serves as both the long and the short CMR id.
        OS::copyText(cmr.longId, pointId);
        OS::copyText(cmr.shortId, pointId);
        cmr.flag1 = true;
        if (!setReferencePosition(request.referencePosition, request.accuracyClass, pointId) ||
            m_refOccupation.setCMRExtraInfo(cmr) != CPI::RC_OK) {
            return RESULT_REFUSED;
        }
        if (isRtcm3Format(request.format)) {
            QSC::SVY::RefRTCM3ExtraInfoT rtcm3;
            rtcm3.value = request.rtcm3Option;
            if (m_refOccupation.setRTCM3ExtraInfo(rtcm3) != CPI::RC_OK) {
                return RESULT_REFUSED;
            }
        }
        m_referenceFlag = 1;
    }
    if (!restoring) {
        const auto packed = pack(request);
        if (!storeReference(packed.data(), RTK_PACKED_SIZE)) {
            return RESULT_REFUSED;
        }
    }
    return RESULT_DONE;
}

void ManagerPointMessageC::restoreReference()
{
    BSS::TSK::GuardC guard(m_lock);
    QSS::HAL::CorvoNvRamControllerC* nvRam = m_container.getNvRamController();
    if (nvRam == nullptr) {
        return;
    }
    unsigned char flag = 0;
    unsigned short size = sizeof flag;
    // Anything but a single byte of value 1 means no valid reference, so a request left in its
    // block after the reference was cleared is ignored.
    if (nvRam->readUserDefData(REFERENCE_FLAG_BLOCK, &flag, &size) != CPI::RC_OK || size != 1 || flag != 1) {
        return;
    }
    std::array<unsigned char, std::max(PPR_PACKED_SIZE, RTK_PACKED_SIZE)> packed{};
    size = static_cast<unsigned short>(packed.size());
    if (nvRam->readUserDefData(REFERENCE_REQUEST_BLOCK, packed.data(), &size) != CPI::RC_OK) {
        return;
    }
    // A block shorter than its request is not taken for one.
    if (packed[0] == PPR_TAG && size >= PPR_PACKED_SIZE) {
        // The setter takes m_lock again while it is held here, so the lock must let its owner
        // re-enter. A refusal is not reported; the flag then stays as it was.
        setPostProcessingReference(unpackPpr(packed.data() + 1), true);
    } else if (packed[0] == RTK_TAG && size >= RTK_PACKED_SIZE) {
        setRtkReference(unpackRtk(packed.data() + 1), true);
    }
}

// The request goes first and the flag after it: a flag that says valid
// always has its own request behind it, even when the writer is stopped
// between the two.
bool ManagerPointMessageC::storeReference(const unsigned char* packed, unsigned short length)
{
    QSS::HAL::CorvoNvRamControllerC* nvRam = m_container.getNvRamController();
    // Without NV-RAM the request still succeeds, but its reference lasts only until a restart.
    if (nvRam == nullptr) {
        return true;
    }
    const auto flag = static_cast<unsigned char>(m_referenceFlag != 0 ? 1 : 0);
    // When the reference is cleared, just the flag is written and the old request stays in its
    // block. If writing the request fails, the flag is not touched.
    if (flag != 0 && nvRam->writeUserDefData(REFERENCE_REQUEST_BLOCK, packed, length) != CPI::RC_OK) {
        return false;
    }
    return nvRam->writeUserDefData(REFERENCE_FLAG_BLOCK, &flag, sizeof flag) == CPI::RC_OK;
}

// The occupation itself runs or has ended either way; a mark that NV-RAM did
// not keep only changes what a restart finds, so it is told, not answered.
void ManagerPointMessageC::writeOccupationMark(unsigned char running)
{
    QSS::HAL::CorvoNvRamControllerC* nvRam = m_container.getNvRamController();
    if (nvRam != nullptr && nvRam->writeUserDefData(MANAGER_POINT_MESSAGE_OCCUPATION_MARK_BLOCK, &running, sizeof running) != CPI::RC_OK) {
        std::fprintf(stderr, "owi: NV-RAM did not keep the occupation mark %u; a restart finds the one before\n",
                     unsigned(running));
    }
}

} // namespace OWI
