#pragma once
// A record list with an "active" set of record headers (the devices or the
// antenna in use) and two subjects: one told of changes of active records,
// one of every change of the list. The properties byte rules the active set:
//   bit 0: changes of active records are notified (key byte, index in the set)
//   bit 1: an active record may not be removed
//   bit 2: an active record may not be overwritten or changed
// A refused change returns the list's protection code.
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ListMultiRecord.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"

#include <vector>

namespace CDT::FIL {

template <class Reader, class Writer, class Compare, class T, class HeaderT, unsigned NameLength>
class ActiveRecordListC : public ListMultiRecordC<Reader, Writer, Compare, T> {
    using Base = ListMultiRecordC<Reader, Writer, Compare, T>;

public:
    static constexpr uint8_t NOTIFY_ACTIVE = 0x01;
    static constexpr uint8_t PROTECT_REMOVE = 0x02;
    static constexpr uint8_t PROTECT_CHANGE = 0x04;

    ActiveRecordListC(unsigned short kind, unsigned short minor, unsigned short major, unsigned short oldest,
                      uint8_t properties, long protectedCode)
        : Base(kind, minor, major, oldest), m_properties(properties), m_protectedCode(protectedCode)
    {
    }

    BSS::TSK::SubjectC* getActiveChangeSubject() { return &m_activeChange; }
    BSS::TSK::SubjectC* getListChangeSubject() { return &m_listChange; }

protected:
    // The byte passed with an active-record notification.
    virtual unsigned short notifyKey(const HeaderT& header) const = 0;

    static bool sameName(const HeaderT& a, const HeaderT& b) { return compareNames(a.name, b.name, NameLength) == 0; }

    [[nodiscard]] long getRecord(const HeaderT& header, T& record)
    {
        BSS::TSK::GuardC guard(this->m_mutex);
        for (short r = this->readFirst(record); r >= 0; r = this->readNext(record)) {
            if (sameName(record.header, header)) {
                return CPI::RC_OK;
            }
        }
        return CPI::RC_NOTOK;
    }

    void getHeaders(std::vector<HeaderT>& headers)
    {
        BSS::TSK::GuardC guard(this->m_mutex);
        headers.clear();
        T record;
        for (short r = this->readFirst(record); r >= 0; r = this->readNext(record)) {
            headers.push_back(record.header);
        }
    }

    [[nodiscard]] long insertRecord(const T& record, bool overwrite)
    {
        BSS::TSK::GuardC guard(this->m_mutex);
        unsigned char index = 0;
        const bool active = isActive(record.header, index);
        if (active && !overwrite) {
            return CPI::RC_NOTOK;
        }
        if (active && (m_properties & PROTECT_CHANGE)) {
            return m_protectedCode;
        }
        if (!this->insert(record, overwrite)) {
            return CPI::RC_NOTOK;
        }
        if (active) {
            activeReplaced(index, record.header);
        }
        m_listChange.notify(0, 0);
        return CPI::RC_OK;
    }

    [[nodiscard]] long changeRecord(const T& oldRecord, const T& newRecord)
    {
        BSS::TSK::GuardC guard(this->m_mutex);
        unsigned char index = 0;
        const bool active = isActive(oldRecord.header, index);
        if (active && (m_properties & PROTECT_CHANGE)) {
            return m_protectedCode;
        }
        if (!this->replace(oldRecord, newRecord)) {
            return CPI::RC_NOTOK;
        }
        if (active) {
            activeReplaced(index, newRecord.header);
        }
        m_listChange.notify(0, 0);
        return CPI::RC_OK;
    }

    [[nodiscard]] long removeRecord(const T& record)
    {
        BSS::TSK::GuardC guard(this->m_mutex);
        unsigned char index = 0;
        if (isActive(record.header, index) && (m_properties & PROTECT_REMOVE)) {
            return m_protectedCode;
        }
        if (!this->remove(record)) {
            return CPI::RC_NOTOK;
        }
        m_listChange.notify(0, 0);
        return CPI::RC_OK;
    }

    [[nodiscard]] long removeRecord(const HeaderT& header)
    {
        T record{};
        record.header = header;
        return removeRecord(record);
    }

    bool isActive(const HeaderT& header, unsigned char& index)
    {
        BSS::TSK::GuardC guard(this->m_mutex);
        for (size_t i = 0; i < m_active.size(); ++i) {
            if (sameName(m_active[i], header)) {
                index = static_cast<unsigned char>(i);
                return true;
            }
        }
        return false;
    }

    void getActive(std::vector<HeaderT>& headers)
    {
        BSS::TSK::GuardC guard(this->m_mutex);
        headers = m_active;
    }

    // An active record was replaced: the set takes the new header.
    void activeReplaced(unsigned char index, const HeaderT& header)
    {
        m_active[index] = header;
        if (m_properties & NOTIFY_ACTIVE) {
            m_activeChange.notify(notifyKey(header), index);
        }
    }

    std::vector<HeaderT> m_active;
    uint8_t m_properties;
    long m_protectedCode;
    BSS::TSK::SubjectC m_activeChange;
    BSS::TSK::SubjectC m_listChange;
};

} // namespace CDT::FIL
