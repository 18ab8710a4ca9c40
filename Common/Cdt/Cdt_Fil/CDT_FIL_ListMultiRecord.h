#pragma once
// A list of named records kept sorted by name, each name once. Reading walks
// the list file from its first record; every change copies the list record
// by record into the temporary file and puts it in place. One re-entrant
// mutex covers every file operation of the list.
//
// A list file of a version the list does not accept is set aside under its
// own name followed by ".old" (so its records are not lost), and a new empty
// list is started; setup then reports false.
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ListFileManager.h"
#include "Cpi/CPI_ResultCodes.h"

#include <string>

namespace CDT::FIL {

template <class Reader, class Writer, class Compare, class T>
class ListMultiRecordC : public ListFileManagerC {
public:
    ListMultiRecordC(unsigned short listKind, unsigned short minorVersion, unsigned short majorVersion,
                     unsigned short oldestAcceptedVersion)
        : ListFileManagerC(listKind, minorVersion, majorVersion), m_oldestAccepted(oldestAcceptedVersion)
    {
    }

    [[nodiscard]] bool setup(const char* path) override
    {
        BSS::TSK::GuardC guard(m_mutex);
        const bool opened = ListFileManagerC::setup(path);
        const bool accepted = opened && m_header.uiReserved == 0 && m_header.uiMajorVersion == 0 &&
                              m_header.uiMinorVersion >= m_oldestAccepted &&
                              m_header.uiMinorVersion <= m_minorVersion;
        if (accepted) {
            if (m_header.uiMinorVersion == m_minorVersion && m_header.uiMajorVersion == m_majorVersion) {
                return true;
            }
            return rewriteList();
        }
        if (m_listPath[0] == '\0') {
            return false;
        }
        closeFiles();
        const std::string listPath = m_listPath;
        const std::string aside = listPath + ".old";
        if (BSS::HAL::PathMapC::renameFile(listPath.c_str(), aside.c_str(), true) != CPI::RC_OK) {
            return false;
        }
        (void)ListFileManagerC::setup(listPath.c_str()); // false either way: the old list was not taken
        return false;
    }

    [[nodiscard]] short readFirst(T& record)
    {
        BSS::TSK::GuardC guard(m_mutex);
        if (m_list == nullptr || std::fseek(m_list, static_cast<long>(m_firstRecord), SEEK_SET) != 0) {
            return -1;
        }
        return Reader::read(m_list, record, m_header.uiMinorVersion);
    }

    [[nodiscard]] short readNext(T& record)
    {
        BSS::TSK::GuardC guard(m_mutex);
        return m_list == nullptr ? -1 : Reader::read(m_list, record, m_header.uiMinorVersion);
    }

    [[nodiscard]] virtual bool insert(const T& record, bool overwrite)
    {
        BSS::TSK::GuardC guard(m_mutex);
        bool placed = false;
        bool result = true;
        bool written = copyEach([&](const T& current) {
            if (placed || Compare::less(current, record)) {
                return write(current);
            }
            placed = true;
            if (Compare::equal(current, record)) {
                result = overwrite;
                return write(overwrite ? record : current);
            }
            return write(record) && write(current);
        });
        if (!placed && written) {
            written = write(record);
        }
        return written ? finishEditing() && result : abandonEdit();
    }

    // One edit takes the old record out and puts the new one in its sorted
    // place, so a change that cannot be stored (no old record, the new name
    // held by another record, a failed write) leaves the list as it was.
    [[nodiscard]] virtual bool replace(const T& oldRecord, const T& newRecord)
    {
        BSS::TSK::GuardC guard(m_mutex);
        bool found = false;
        bool placed = false;
        bool written = copyEach([&](const T& current) {
            if (Compare::equal(current, oldRecord)) {
                found = true;
                return true;
            }
            if (Compare::equal(current, newRecord)) {
                return false; // the new name is another record's
            }
            if (!placed && !Compare::less(current, newRecord)) {
                placed = true;
                return write(newRecord) && write(current);
            }
            return write(current);
        });
        if (!placed && written) {
            written = write(newRecord);
        }
        return written && found ? finishEditing() : abandonEdit();
    }

    [[nodiscard]] virtual bool remove(const T& record)
    {
        BSS::TSK::GuardC guard(m_mutex);
        bool dropped = false;
        const bool written = copyEach([&](const T& current) {
            if (Compare::equal(current, record)) {
                dropped = true;
                return true;
            }
            return write(current);
        });
        return written && dropped ? finishEditing() : abandonEdit();
    }

    // The number of records taken from the other list, -1 on failure.
    [[nodiscard]] virtual short merge(ListMultiRecordC& other, bool overwrite)
    {
        return mergeWith(other, [overwrite](const T&) { return overwrite; }, [](const T&) {});
    }

    // Writes every record again in the current layout.
    [[nodiscard]] bool rewriteList()
    {
        BSS::TSK::GuardC guard(m_mutex);
        return copyEach([this](const T& current) { return write(current); }) ? finishEditing() : abandonEdit();
    }

    BSS::TSK::MutexC& getListMutex() { return m_mutex; }

protected:
    // Two-way merge of both sorted lists under both mutexes, this list's
    // first. On equal names `takeOther(mine)` decides; `taken(record)` is
    // told of every record taken from the other list in place of one here.
    template <class TakeOther, class Taken>
    [[nodiscard]] short mergeWith(ListMultiRecordC& other, TakeOther takeOther, Taken taken)
    {
        if (&other == this) {
            return 0;
        }
        BSS::TSK::GuardC guard(m_mutex);
        BSS::TSK::GuardC otherGuard(other.m_mutex);
        T mine;
        T theirs;
        short count = 0;
        bool written = true;
        bool haveMine = readFirst(mine) >= 0;
        bool haveTheirs = other.readFirst(theirs) >= 0;
        while (written && (haveMine || haveTheirs)) {
            if (haveMine && (!haveTheirs || Compare::less(mine, theirs))) {
                written = write(mine);
                haveMine = readNext(mine) >= 0;
            } else if (haveTheirs && (!haveMine || Compare::less(theirs, mine))) {
                written = write(theirs);
                ++count;
                haveTheirs = other.readNext(theirs) >= 0;
            } else {
                if (takeOther(mine)) {
                    written = write(theirs);
                    taken(mine);
                    ++count;
                } else {
                    written = write(mine);
                }
                haveMine = readNext(mine) >= 0;
                haveTheirs = other.readNext(theirs) >= 0;
            }
        }
        if (!written) {
            abandonEdit();
            return -1;
        }
        return finishEditing() ? count : -1;
    }

    // Walks the list from its first record, handing each to `each`, which
    // writes what the edit keeps and answers false to end the walk; false
    // when the walk ended so.
    template <class Each>
    [[nodiscard]] bool copyEach(Each each)
    {
        bool going = true;
        T current;
        for (short r = readFirst(current); r >= 0 && going; r = readNext(current)) {
            going = each(current);
        }
        return going;
    }

    [[nodiscard]] bool write(const T& record) { return m_temp != nullptr && Writer::write(m_temp, record); }

    // The list file stays as it was; the temporary file starts afresh.
    bool abandonEdit()
    {
        (void)reopenFiles(); // the edit failed either way; a failed reopening fails the next one too
        return false;
    }

    mutable BSS::TSK::MutexC m_mutex;
    unsigned short m_oldestAccepted;
};

} // namespace CDT::FIL
