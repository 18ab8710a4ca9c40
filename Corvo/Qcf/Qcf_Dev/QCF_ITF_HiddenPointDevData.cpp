/*
 * Adds the hidden-point part to the stored record: the serial fields run first, then a versioned
 * block with the kind.
 */
#include "Qcf/Qcf_Dev/QCF_ITF_HiddenPointDevData.h"

#include "Ccf/CCF_RecordArchive.h"

namespace QCF::ITF {

namespace {

constexpr unsigned char HIDDEN_POINT_VERSION = 1;

} // namespace

long HiddenPointDevDataC::fields(CCF::RecordArchiveC& archive)
{
    return CCF::ITF::block(archive, RS232DevDataC::fields(archive), HIDDEN_POINT_VERSION, [&] { archive.field(m_kind); });
}

} // namespace QCF::ITF
