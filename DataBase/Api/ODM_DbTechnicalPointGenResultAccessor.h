#pragma once
// The typed view of a technical point's generic result block that keeps
// up to 20 numbered text annotations (numbers 0 to 19), each of at most
// 128 wide characters with a kind kept as given. Annotation n is stored
// under "_an" and n in decimal, its kind as the text value's quantity.
//
// GetPointAnnotation writes into a caller's buffer of
// ANNOTATION_BUFFER_SIZE wide characters: the text and its terminator,
// cut to 128 characters when a stored block holds a longer one, the rest
// of the buffer cleared; it reads no further than the stored text and
// writes nothing beyond the buffer.
#include "Api/ODM_DbGenericResultAccessor.h"

#include <cstdint>

namespace ODM {

class DbTechnicalPointGenResultAccessorC : public DbGenericResultAccessorC {
public:
    static constexpr unsigned MAX_ANNOTATIONS = 20;
    static constexpr unsigned MAX_ANNOTATION_LENGTH = 128;
    static constexpr unsigned ANNOTATION_BUFFER_SIZE = MAX_ANNOTATION_LENGTH + 1;

    enum AnnotationKindT : std::int32_t {};
    enum ReturnCodeT : std::int32_t {
        RC_Done = 0,
        RC_NoAnnotation = 1,
        RC_NullBuffer = 2,
        RC_BadNumber = 3,
        RC_TextTooLong = 4,
    };

    explicit DbTechnicalPointGenResultAccessorC(DbGenericResultC* block = nullptr) : DbGenericResultAccessorC(block)
    {
    }
    DbTechnicalPointGenResultAccessorC(const DbTechnicalPointGenResultAccessorC& other) = default;
    DbTechnicalPointGenResultAccessorC& operator=(const DbTechnicalPointGenResultAccessorC& other) = default;
    ~DbTechnicalPointGenResultAccessorC() override = default;

    // "TPGenRes".
    const char* GetAccessorName() const override;
    // Writes nothing.
    void InitDefaults() override {}

    // Stores or replaces annotation `number` (a null text is empty). The
    // number and the length are checked before the block (20003 without
    // one); a kind outside 0 to 255, which the stored value's one byte
    // cannot keep, is refused (20006) and nothing stored.
    [[nodiscard]] ReturnCodeT SetPointAnnotation(unsigned long number, const char16_t* text, AnnotationKindT kind);
    // The text into `buffer` and, when `kind` is not null, the kind; for an
    // annotation not there RC_NoAnnotation, both left as they were. The
    // number and the buffer are checked before the block (20003 without
    // one).
    [[nodiscard]] ReturnCodeT GetPointAnnotation(unsigned long number, char16_t* buffer, AnnotationKindT* kind) const;
    // How many annotations the block holds; the highest number (0 without
    // any) into `highestNumber` when that is not null.
    [[nodiscard]] unsigned long GetNumOfPointAnnotations(unsigned long* highestNumber) const;

private:
    static constexpr const char* c_szACCESSOR_NAME = "TPGenRes";
    static constexpr const char* c_szKEY_ANNOTATION = "_an%u";
};

}  // namespace ODM
