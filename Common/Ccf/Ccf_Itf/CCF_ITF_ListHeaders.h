#pragma once
// Names of device and station list headers, and walking the cached headers
// of a proxy collection: the headers may be reloaded between two steps, so
// each step finds its place again by name.
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"

#include <vector>

namespace CCF::ITF {

// Keeps at most 16 characters and clears the rest of the field.
inline void setHeaderName(char16_t (&field)[CDT::FIL::RECORD_NAME_LENGTH], const char16_t* name)
{
    unsigned i = 0;
    for (; i < CDT::FIL::RECORD_NAME_LENGTH - 1 && name[i] != u'\0'; ++i) {
        field[i] = name[i];
    }
    for (; i < CDT::FIL::RECORD_NAME_LENGTH; ++i) {
        field[i] = u'\0';
    }
}

// Index of the first header with that name, or -1.
template <class HeaderT>
short findHeader(const std::vector<HeaderT>& headers, const char16_t* name)
{
    for (size_t i = 0; i < headers.size(); ++i) {
        if (CDT::FIL::compareNames(headers[i].name, name, CDT::FIL::RECORD_NAME_LENGTH) == 0) {
            return static_cast<short>(i);
        }
    }
    return -1;
}

// First step: position 0 and its header; false for no headers.
template <class HeaderT>
bool walkFirst(const std::vector<HeaderT>& headers, short& position, HeaderT& current)
{
    if (headers.empty()) {
        position = -1;
        return false;
    }
    position = 0;
    current = headers[0];
    return true;
}

// Next step after `current`; false at the end or when `current` has gone
// from the headers (the position then becomes -1).
template <class HeaderT>
bool walkNext(const std::vector<HeaderT>& headers, short& position, HeaderT& current)
{
    if (position < 0 || static_cast<size_t>(position) + 1 >= headers.size()) {
        return false;
    }
    if (CDT::FIL::compareNames(headers[position].name, current.name, CDT::FIL::RECORD_NAME_LENGTH) != 0) {
        position = findHeader(headers, current.name);
        if (position < 0 || static_cast<size_t>(position) + 1 >= headers.size()) {
            return false;
        }
    }
    ++position;
    current = headers[position];
    return true;
}

} // namespace CCF::ITF
