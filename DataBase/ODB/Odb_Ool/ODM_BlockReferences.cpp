// The reference values of blocks take the numbers of the objects they name
// when their owner is written. Apart from the rest of the variant and the
// block: syncing resolves through the transaction, which the stored-block
// reader (the fuzz target builds it alone) does without.
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_Variant.h"

namespace ODM {

bool VariantC::syncReference()
{
    if (m_unnumbered.is_null()) {
        return true;
    }
    if (!m_unnumbered.sync_object_id()) {
        return false;
    }
    m_value.ul = m_unnumbered.get_object_id().get_unique_id();
    m_unnumbered.clear();
    return true;
}

bool GenericResultC::syncReferences()
{
    bool numbered = true;
    for (auto& [key, value] : m_values) {
        if (!value.syncReference()) {
            numbered = false;
        }
    }
    return numbered;
}

} // namespace ODM
