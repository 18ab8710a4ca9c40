/*
 * Remembers one template id per identifier category and, on activation, looks each one up in the
 * generator collection and makes the template found current. An id that the collection does not
 * know is replaced by a built-in handle for that activation only; the remembered id is left as it
 * is. The ids travel as pairs of 32-bit words in category order.
 */
#include "Ccf/CCF_IdGeneratorConfig.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/CCF_CommonConfigImpl.h"
#include "Ccf/CCF_USR_CommonUserConfigSet.h"
#include "Ccf/Ccf_Idg/CCF_IDG_IdGeneratorCollection.h"
#include "Ccf/CCF_RecordArchive.h"

namespace CCF {

// Two format bytes and five categories of two four-byte words: 2 + 5 * 2 * 4 = 42.
static_assert(IdGeneratorConfigC::SERIAL_SIZE == 42, "identifier generator record of 42 bytes");

template class CommonConfigC<USR::CommonUserConfigSetC, IdGeneratorConfigC>;

namespace {
constexpr long HANDLE_BUILT_IN = 1;
constexpr long HANDLE_TIME_AND_DATE = 2;
} // namespace

IdGeneratorConfigC::IdGeneratorConfigC() : CommonConfigC(&USR::CommonUserConfigSetC::m_oIdGeneratorConfig) {}

void IdGeneratorConfigC::setDefault()
{
    for (auto& id : m_uniqueIds) {
        id[0] = id[1] = 0;
    }
}

// The category is used as an index unchecked and must be 0 to 4. Each word is cut to 32 bits, the
// width it has in the record.
void IdGeneratorConfigC::setUniqueId(int category, const UniqueIdT& id)
{
    m_uniqueIds[category][0] = static_cast<uint32_t>(id[0]);
    m_uniqueIds[category][1] = static_cast<uint32_t>(id[1]);
}

void IdGeneratorConfigC::getUniqueId(int category, UniqueIdT& id) const
{
    id[0] = m_uniqueIds[category][0];
    id[1] = m_uniqueIds[category][1];
}

void IdGeneratorConfigC::fields(RecordArchiveC& archive)
{
    for (auto& id : m_uniqueIds) {
        archive.field(id[0]);
        archive.field(id[1]);
    }
}

long IdGeneratorConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    // The caller must offer 64 bytes of room, more than the 42 the record takes.
    return writeRecord(*this, 0, 3, MIN_ROOM, length, buffer);
}

long IdGeneratorConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    // A record cut short would be read past its end.
    if (length < SERIAL_SIZE) {
        return CPI::RC_IVPARAM;
    }
    if (buffer[0] != 0 || buffer[1] != 3) {
        return CPI::RC_NOTOK;
    }
    return readFields(*this, length, buffer);
}

long IdGeneratorConfigC::activateInSystem(USR::CommonUserConfigSetC*)
{
    CommonConfiguratorC* configurator = getCommonConfigurator();
    if (configurator == nullptr) {
        SYS_PANIC("pCommonConfig != 0", 0, 0);
        return CPI::RC_NOTOK;
    }
    IDG::IdGeneratorCollectionC* collection = configurator->getIdGeneratorCollection();
    if (collection == nullptr) {
        SYS_PANIC("pIdGeneratorCollection != 0", 0, 0);
        return CPI::RC_NOTOK;
    }
    // Every category is tried; the first template that cannot be made
    // current is the answer. Without a template file (RC_NA) there is
    // nothing to make current.
    long rc = CPI::RC_OK;
    for (int category = 0; category < CATEGORY_COUNT; ++category) {
        // Widened back to unsigned long, the element type in which the ids are handed in and out
        // of this class.
        const unsigned long id[2] = {m_uniqueIds[category][0], m_uniqueIds[category][1]};
        long handle = collection->GetHandle(id);
        // No stored template has this id: automatic points fall back to handle 2, the other four
        // categories to handle 1.
        if (handle == -1) {
            handle = category == CPI::ID_CAT_AUTO_POINTS ? HANDLE_TIME_AND_DATE : HANDLE_BUILT_IN;
        }
        const long made = collection->SetCurrent(handle, static_cast<CPI::eIdTemplateCategory>(category));
        // Only the first failure is kept: if categories 1 and 3 both fail, the code from category
        // 1 is returned, and category 4 is still tried.
        if (rc == CPI::RC_OK && made != CPI::RC_OK && made != CPI::RC_NA) {
            rc = made;
        }
    }
    return rc;
}

} // namespace CCF
