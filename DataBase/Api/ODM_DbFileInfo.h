#pragma once
// One file of a job database as the job file enumeration lists it: its
// group (1 the database's own files, 2 model files, 4 attachment files, 8
// further files of the storage) and its name.
#include "ODB/Odb_Ool/ODM_FileInfo.h"

#include "API_Base.h"

namespace ODM {

class DbFileInfoC : public API::HandleT<DbFileInfoC, FileInfoC> {
public:
    using HandleT::HandleT;
    // No file: an empty name, group 0.
    DbFileInfoC() = default;
    DbFileInfoC(const DbFileInfoC& other) = default;
    DbFileInfoC& operator=(const DbFileInfoC& other) = default;
    ~DbFileInfoC() override = default;

    [[nodiscard]] const char* GetFileName() const;
    [[nodiscard]] unsigned char GetFileGroup() const;

    // 20003 without file object.
    [[nodiscard]] FileInfoC* GetImpl() const;
};

}  // namespace ODM
