#pragma once
// A named class of codes in a job's code list; code descriptors refer to
// their group. A group refers to nothing itself.
#include "ODB/Odb_Ool/ODM_PersistentObject.h"

#include "ODM_WString.h"

#include <cstdint>

namespace ODM {

class CodeGroupC : public PersistentObjectT<CodeGroupC> {
public:
    static constexpr unsigned MAX_NAME_SIZE = 32;
    // The storage's orders of code groups: by unique id, by name.
    static constexpr int32_t c_sortKeyCount = 2;

    CodeGroupC() = default;
    // A name over MAX_NAME_SIZE characters: 20027, no object.
    explicit CodeGroupC(const char16_t* name);
    CodeGroupC(const CodeGroupC& other);
    // As the mapper loads it; the name is checked as by the name constructor.
    CodeGroupC(const ObjectIdC& storedId, const char16_t* name, uint8_t status);
    CodeGroupC& operator=(const CodeGroupC&) = delete;
    ~CodeGroupC() override;

    const char16_t* getName() const { return m_wstrName.wcstr(); }
    void setName(const char16_t* name);
    uint8_t getStatus() const { return static_cast<uint8_t>(m_status); }
    void modifyStatus(uint8_t set, uint8_t clear);

    bool sync_references() override { return true; }

private:
    // Eight flag bits, kept in a word of 32 as the job keeps them.
    uint32_t m_status = 0;
    WStringC<MAX_NAME_SIZE> m_wstrName;
};

}  // namespace ODM
