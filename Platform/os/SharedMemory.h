#pragma once
// Memory shared by name between the processes of one machine.
//
// Behaves as the paging-file mappings of the original platform: the memory
// lives as long as some process has it open, and the first opener after the
// last user has gone finds it new and zeroed, also when the users before it
// died without closing. (The bytes are kept in POSIX shared memory; beside
// them a small table of the processes that have it open tells whether a
// user is still alive.) Names are scoped as NamedBlock.h says.
#include <cstddef>

namespace OS {

class SharedMemoryC {
public:
    SharedMemoryC() = default;
    ~SharedMemoryC();
    SharedMemoryC(const SharedMemoryC&) = delete;
    SharedMemoryC& operator=(const SharedMemoryC&) = delete;

    // Opens the memory `name` of `size` bytes. `fresh` is true when no other
    // living process had it open: its bytes are then all zero. 0 or an errno
    // value (EINVAL for a bad name or a size that differs from the existing
    // memory's, ENOSPC when too many processes have it open).
    int open(const char* name, std::size_t size, bool& fresh);
    void close();
    bool isOpen() const { return m_block != nullptr; }

    unsigned char* data() const { return m_data; }
    std::size_t size() const { return m_size; }

    // Removes the name; processes that have it open keep their memory.
    static int remove(const char* name);

private:
    void* m_block = nullptr;
    std::size_t m_blockSize = 0;
    unsigned char* m_data = nullptr;
    std::size_t m_size = 0;
};

}  // namespace OS
