#pragma once
// One file of a job database as the job file enumeration lists it: its
// group (1 the database's own files, 2 model files, 4 attachment files, 8
// further files of the storage) and its name.
#include "API_Base.h"

namespace ODM {

class FileInfoC;

class DbFileInfoC : public API::BaseC {
public:
    DbFileInfoC();
    DbFileInfoC(const DbFileInfoC& other);
    DbFileInfoC& operator=(const DbFileInfoC& other);
    ~DbFileInfoC() override = default;

    [[nodiscard]] const char* GetFileName() const;
    [[nodiscard]] unsigned char GetFileGroup() const;

    // The held object, unchecked.
    [[nodiscard]] FileInfoC* GetImpl() const;
};

}  // namespace ODM
