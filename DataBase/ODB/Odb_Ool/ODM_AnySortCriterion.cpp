/*
 * Copies sort order and key together with the base part and leaves a self-assignment without
 * effect.
 */
#include "ODB/Odb_Ool/ODM_AnySortCriterion.h"

namespace ODM {

AnySortCriterionC& AnySortCriterionC::operator=(const AnySortCriterionC& other)
{
    if (&other != this) {
        API::ImplObjectC::operator=(other);
        m_order = other.m_order;
        m_key = other.m_key;
    }
    return *this;
}

}  // namespace ODM
