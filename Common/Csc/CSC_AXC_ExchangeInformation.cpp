/*
 * Fills and reads the records that carry a request and its answer between tasks. Text goes into
 * members of the record through OS::copyText, and a name index out of range is harmless: reading
 * gives an empty text, writing does nothing.
 */
#include "Csc/CSC_AXC_ExchangeInformation.h"

#include "os/FixedText.h"

namespace CSC::AXC {

void ExchangeNamedRequestC::setRequest(unsigned char request, const char* name)
{
    m_ucRequest = request;
    OS::copyText(m_szName, name);
}

void ExchangeJobFileListC::setRequest(unsigned char device, unsigned char kind, const char* path)
{
    m_ucDevice = device;
    m_ucKind = kind;
    OS::copyText(m_szPath, path);
}

void ExchangeSystemInformationC::setRequest(unsigned char device, unsigned char type, unsigned char parameter)
{
    // Swapping with an empty temporary also frees the memory of earlier entries, which clear()
    // would keep.
    std::vector<SystemInformationEntryT>().swap(m_entries);
    m_ucDevice = device;
    m_ucType = type;
    m_ucParameter = parameter;
}

const char* ExchangeDatabaseActionC::getName(unsigned index) const
{
    // Valid indexes are 0 to 2; index 3 gives "", so callers never get null.
    return index < 3 ? m_szNames[index] : "";
}

void ExchangeDatabaseActionC::setName(unsigned index, const char* name)
{
    if (index < 3) {
        OS::copyText(m_szNames[index], name);
    }
}

const char* ExchangeDatabaseActionC::getResultName(unsigned index) const
{
    // The result names are three separate members, not an array, so the index is mapped by hand
    // here and in setResultName.
    switch (index) {
    case 0:
        return m_szResultName0;
    case 1:
        return m_szResultName1;
    case 2:
        return m_szResultName2;
    default:
        return "";
    }
}

void ExchangeDatabaseActionC::setResultName(unsigned index, const char* name)
{
    switch (index) {
    case 0:
        OS::copyText(m_szResultName0, name);
        break;
    case 1:
        OS::copyText(m_szResultName1, name);
        break;
    case 2:
        OS::copyText(m_szResultName2, name);
        break;
    default:
        break;
    }
}

void ExchangeDatabaseInfoRefreshC::setRequest(unsigned char first, unsigned char second)
{
    m_ucFirst = first;
    m_ucSecond = second;
}

} // namespace CSC::AXC
