// The open-project table that every process of the machine shares: a count
// byte and 100 entries of 333 bytes (directory 171, job name 97, file name
// 65), guarded by a named mutex. Beside it, in memory of its own so that the
// table keeps its layout, each entry's owner: the process that registered it.
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "os/FixedText.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kEntrySize = 333;
constexpr std::size_t kDirectoryOffset = 0;
constexpr std::size_t kDirectorySize = 171;
constexpr std::size_t kNameOffset = 171;
constexpr std::size_t kNameSize = 97;
constexpr std::size_t kFileNameOffset = 268;
constexpr std::size_t kFileNameSize = 65;

// Holds the table's mutex for one access. A holder that died leaves the
// table as it was after its last complete change (every change is one
// entry copy with its owner and the count byte), so it is used on. The
// entries of processes that have died are removed as the lock is taken: a
// project that a killed process held open is free again.
class TableLock {
public:
    TableLock() : m_lib(ST4I_Lib())
    {
        const OS::NamedMutexC::Result r = m_lib.tableMutex.lock(ST4I_TABLE_WAIT_MS);
        m_held = r == OS::NamedMutexC::Result::Acquired || r == OS::NamedMutexC::Result::OwnerDied;
        if (!m_held) {
            std::fprintf(stderr, "jobstore: the open-project table stayed locked\n");
        } else if (held()) {
            removeDeadEntries();
        }
    }
    ~TableLock()
    {
        if (m_held) {
            m_lib.tableMutex.unlock();
        }
    }
    bool held() const { return m_held && m_lib.table.isOpen() && m_lib.tableOwners.isOpen(); }
    std::uint8_t& count() { return m_lib.table.data()[0]; }
    char* field(int entry, std::size_t offset)
    {
        return reinterpret_cast<char*>(m_lib.table.data() + 1 + std::size_t(entry) * kEntrySize + offset);
    }
    OS::ProcessIdentity& owner(int entry)
    {
        return reinterpret_cast<OS::ProcessIdentity*>(m_lib.tableOwners.data())[entry];
    }
    // The last entry moves into the freed place.
    void remove(int entry)
    {
        const int last = count() - 1;
        if (entry != last) {
            std::memcpy(field(entry, 0), field(last, 0), kEntrySize);
            owner(entry) = owner(last);
        }
        std::memset(field(last, 0), 0, kEntrySize);
        owner(last) = OS::ProcessIdentity{};
        count() = std::uint8_t(last);
    }

private:
    void removeDeadEntries()
    {
        for (int i = std::min<int>(count(), ST4I_TABLE_ENTRIES) - 1; i >= 0; --i) {
            if (!OS::processAlive(owner(i))) {
                remove(i);
            }
        }
    }

    ST4I_LIBRARY& m_lib;
    bool m_held = false;
};

// Texts are compared as they are kept: cut to the field's size.
bool sameText(const char* stored, const char* key, std::size_t size)
{
    return std::strncmp(stored, key, size - 1) == 0;
}

// Names of one project that differ only in case are one project (the
// project list finds either).
bool sameName(const char* stored, const char* key, std::size_t size)
{
    return strncasecmp(stored, key, size - 1) == 0;
}

int findEntry(TableLock& table, const char* directory, const char* name, const char* fileName)
{
    const int count = std::min<int>(table.count(), ST4I_TABLE_ENTRIES);
    for (int i = 0; i < count; ++i) {
        if (sameText(table.field(i, kDirectoryOffset), directory, kDirectorySize) &&
            sameName(table.field(i, kNameOffset), name, kNameSize) &&
            (fileName[0] == 0 || sameName(table.field(i, kFileNameOffset), fileName, kFileNameSize))) {
            return i;
        }
    }
    return -1;
}

}  // namespace

short ST4I_RegisterOpenProject(const char* directory, const char* name, const char* fileName)
{
    TableLock table;
    if (!table.held() || table.count() >= ST4I_TABLE_ENTRIES) {
        return ST4_ERR_MEMORY;
    }
    const int entry = table.count();
    OS::copyText(table.field(entry, kDirectoryOffset), kDirectorySize, directory);
    OS::copyText(table.field(entry, kNameOffset), kNameSize, name);
    OS::copyText(table.field(entry, kFileNameOffset), kFileNameSize, fileName);
    table.owner(entry) = OS::currentProcess();
    table.count() = std::uint8_t(entry + 1);
    return ST4_OK;
}

void ST4I_UnregisterOpenProject(const char* directory, const char* name, const char* fileName)
{
    TableLock table;
    if (!table.held()) {
        return;
    }
    const int entry = findEntry(table, directory, name, fileName);
    if (entry < 0) {
        return;
    }
    table.remove(entry);
}

short ST4I_FindOpenProject(const char* directory, const char* name, const char* fileName)
{
    TableLock table;
    // A table that cannot be read cannot show that the project is free.
    if (!table.held()) {
        return ST4_ERR_ALREADY_OPEN;
    }
    return findEntry(table, directory, name, fileName) >= 0 ? ST4_ERR_ALREADY_OPEN : ST4_OK;
}

int ST4I_OpenProjectCount()
{
    TableLock table;
    return table.held() ? table.count() : -1;
}
