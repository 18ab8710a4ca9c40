#pragma once
// Directory searches on the instrument's drives for the applications: an
// iterator over the entries that match a pattern and the record of one entry.
#include "API_Base.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"

namespace CPI {

class FileInfoImplC : public API::ImplObjectC {
public:
    // An empty name, size and attributes 0 and the current time in both times.
    FileInfoImplC();
    FileInfoImplC(const FileInfoImplC& other) = default;
    FileInfoImplC& operator=(const FileInfoImplC& other) = default;

    API::BaseC* GetApiBase() const override;

    BSS::HAL::FILEINFO m_oInfo;
};

class FileInfoC : public API::HandleT<FileInfoC, FileInfoImplC> {
public:
    using HandleT::HandleT;

    const char* GetName() const;
    unsigned long GetSize() const;
    unsigned long GetAttribute() const;
    // Modified Julian dates.
    double GetModificationTime() const;
    double GetCreationTime() const;
};

class FileIteratorImplC : public API::ImplObjectC {
public:
    FileIteratorImplC() = default;
    FileIteratorImplC(const FileIteratorImplC&) = delete;
    FileIteratorImplC& operator=(const FileIteratorImplC&) = delete;
    // Closes a running search.
    ~FileIteratorImplC() override;

    API::BaseC* GetApiBase() const override;

    [[nodiscard]] long FindFirst(const char* pattern, FileInfoC& info);
    [[nodiscard]] long FindNext(FileInfoC& info);

private:
    void close();

    void* m_hSearch = BSS::HAL::PathMapC::INVALID_HANDLE;
};

class FileIteratorC : public API::BaseC {
public:
    // A new iterator with its own implementation.
    FileIteratorC();
    explicit FileIteratorC(API::ImplObjectC* impl);
    FileIteratorC(const FileIteratorC&) = delete;
    FileIteratorC& operator=(const FileIteratorC&) = delete;

    // Closes a running search first; the path map's result passes unchanged.
    [[nodiscard]] long FindFirst(const char* pattern, FileInfoC& info);
    [[nodiscard]] long FindNext(FileInfoC& info);

private:
    FileIteratorImplC& impl() const;
};

} // namespace CPI
