/*
 * Owns a list of heap-allocated entries and walks it with one cursor that reading, stepping and
 * removal share. Adding an entry leaves the cursor where it is, so a walk starts with
 * getFirstEntry and goes on with getNextEntry until null. Removal also deletes the entry.
 */
#include "ODB/Odb_Ool/ODM_SimpleAveragePointList.h"

#include "ODB/Odb_Ool/ODM_AveragePointListEntry.h"

#include <iterator>

namespace ODM {

SimpleAveragePointListC::~SimpleAveragePointListC()
{
    removeAll();
}

void SimpleAveragePointListC::addEntry(AveragePointListEntryC* entry)
{
    if (entry != nullptr) {
        m_oEntries.push_back(entry);
    }
}

AveragePointListEntryC* SimpleAveragePointListC::getFirstEntry()
{
    m_itCursor = m_oEntries.begin();
    return getCurrentEntry();
}

AveragePointListEntryC* SimpleAveragePointListC::getCurrentEntry()
{
    return m_itCursor != m_oEntries.end() ? *m_itCursor : nullptr;
}

AveragePointListEntryC* SimpleAveragePointListC::getNextEntry()
{
    if (m_itCursor != m_oEntries.end()) {
        ++m_itCursor;
    }
    return getCurrentEntry();
}

AveragePointListEntryC* SimpleAveragePointListC::getPreviousEntry()
{
    if (m_oEntries.empty()) {
        return nullptr;
    }
    if (m_itCursor != m_oEntries.begin()) {
        --m_itCursor;
    }
    return getCurrentEntry();
}

bool SimpleAveragePointListC::isAtBegin()
{
    return m_itCursor == m_oEntries.begin();
}

bool SimpleAveragePointListC::isAtEnd()
{
    if (m_oEntries.empty()) {
        return true;
    }
    // From past the end the cursor steps back onto the last entry and stays there, so the question
    // can change what getCurrentEntry returns; std::next below needs a real element.
    if (m_itCursor == m_oEntries.end()) {
        (void)getPreviousEntry();  // only the cursor move is wanted
    }
    return std::next(m_itCursor) == m_oEntries.end();
}

AveragePointListEntryC* SimpleAveragePointListC::removeCurrentEntry()
{
    if (m_itCursor == m_oEntries.end()) {
        return nullptr;
    }
    delete *m_itCursor;
    // The cursor moves to the entry after the removed one: removing B from A, B, C returns C.
    m_itCursor = m_oEntries.erase(m_itCursor);
    return getCurrentEntry();
}

void SimpleAveragePointListC::removeAll()
{
    for (AveragePointListEntryC* entry : m_oEntries) {
        delete entry;
    }
    m_oEntries.clear();
    m_itCursor = m_oEntries.end();
}

}  // namespace ODM
