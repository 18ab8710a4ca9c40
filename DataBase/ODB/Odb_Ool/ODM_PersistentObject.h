#pragma once
// The pattern every persistent class of the job database follows, on top
// of d_ObjectC:
//
//  - construction: the default constructor builds the base with the class's
//    domain class id (DomainClassOfT) and the attributes with their
//    defaults; constructors from values check and take the values; the
//    loading constructor of the class mappers takes the stored id (state
//    stored and clean) and the stored values.
//  - copies: the copy constructor copies every attribute; made inside a
//    database allocation the copy belongs to that database, and keeps a
//    reference only when it points at a transient object or into that same
//    database (keptForCopy). Owned sets start empty, owned blocks are copied
//    deep. clone() is a transient copy.
//  - setters: check the value, then mark_modified, then store: a refused
//    value leaves the object as it was, unmarked. A text over its limit is
//    20027 (with the class's message where it has one); a reference into
//    another database is 20015 (both in a database, different ones).
//  - assignment (where a class offers one) copies the values and replaces
//    owned blocks by copies; id, state and owned sets stay the target's. It
//    follows the setters' rule: it refuses a reference into another
//    database than the target's with 20015 and marks a stored target modified
//    (beginAssignment) - otherwise a change made by assignment would never
//    be written, and a stored object could point into another job.
//  - destruction: each class's destructor calls record_before_image() first,
//    while its attributes are still whole; the base then leaves the
//    transaction.
//  - GetApiBase gives the bound handle, or makes one through the record
//    handle factory (null while no record family has entered a maker for
//    the class); the object owns the handle it made.
//
// A reference value kept inside an owned value block (a generic result)
// that points into another database than its owner's is refused (20015)
// when the owner's references are brought up to date, so the owner is not
// written with it: the block's BLOB keeps only unique ids, and read back in
// the owner's database such a value would name another object. It is not
// dropped either (it is the caller's data); see GenericResultC.
#include "ODB/Odb_Ool/ODM_DomainClasses.h"
#include "ODB/Odb_Ool/ODM_HandleFactories.h"
#include "ODB/Odb_Ool/ODM_d_Object.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"

#include "CVT_FixedText.h"
#include "ODM_WString.h"

#include <cstddef>
#include <initializer_list>

namespace ODM {

// 20027 with `message` (may be empty) when `length` is over `limit`.
void checkStringLength(std::size_t length, std::size_t limit, const char* message, const char* file,
                       unsigned long line);
// The length of a wide text; a null text is empty.
[[nodiscard]] std::size_t wideTextLength(const char16_t* text);
// The length of a narrow text in bytes; a null text is empty.
[[nodiscard]] std::size_t narrowTextLength(const char* text);
// 20015 with `message` when `reference` names an object of another database
// than `owner` (both in a database).
void checkReferenceDatabase(const d_ObjectC& owner, const d_Ref_AnyC& reference, const char* message,
                            const char* file, unsigned long line);

// The database of a new object that `maker` makes: none (null) when a
// transient one is asked for or the maker belongs to no database; else the
// maker's, which must be open (20039).
[[nodiscard]] d_DatabaseC* databaseForNewObject(const d_ObjectC& maker, bool transient, const char* file,
                                                unsigned long line);

template <class Derived>
class PersistentObjectT : public d_ObjectC {
public:
    static constexpr DomainClassIDEnumT c_classId = DomainClassOfT<Derived>::value;

    static DomainClassIDEnumT getClassId() { return c_classId; }

    // File names: at most 240 bytes in a zero-filled buffer of 241.
    static constexpr unsigned MAX_FILE_NAME_SIZE = 240;
    using FileNameT = CVT::FixedTextT<MAX_FILE_NAME_SIZE>;

    void record_before_image() final { d_ObjectC::record_before_image(); }
    [[nodiscard]] d_ObjectC* clone() const override { return new Derived(static_cast<const Derived&>(*this)); }

    API::BaseC* GetApiBase() const override
    {
        if (API::BaseC* handle = API::ImplObjectC::GetApiBase()) {
            return handle;
        }
        return CreateRecordHandleByClassId(c_classId, const_cast<PersistentObjectT*>(this));
    }

protected:
    PersistentObjectT() : d_ObjectC(c_classId) {}
    PersistentObjectT(const PersistentObjectT& other) : d_ObjectC(other) {}
    explicit PersistentObjectT(const ObjectIdC& storedId) : d_ObjectC(storedId) {}
    PersistentObjectT& operator=(const PersistentObjectT& other)
    {
        d_ObjectC::operator=(other);
        return *this;
    }
    ~PersistentObjectT() override = default;

    // Setter of a text attribute of capacity N (its limit).
    template <unsigned N>
    void assignText(WStringC<N>& attribute, const char16_t* text, const char* message, const char* file,
                    unsigned long line)
    {
        checkStringLength(wideTextLength(text), N, message, file, line);
        mark_modified();
        attribute = WStringC<N>(text);
    }

    // A text attribute of capacity N taken by a constructor: checked as by
    // the setter, nothing marked (a loaded object stays clean).
    template <unsigned N>
    void takeText(WStringC<N>& attribute, const char16_t* text, const char* message, const char* file,
                  unsigned long line)
    {
        checkStringLength(wideTextLength(text), N, message, file, line);
        attribute = WStringC<N>(text);
    }

    // A file name of at most MAX_FILE_NAME_SIZE bytes (null is empty) in a
    // fresh buffer, so nothing of a former longer name stays behind its
    // terminator; 20027 with `message` for a longer one. What constructors
    // take.
    static FileNameT checkedFileName(const char* text, const char* message, const char* file, unsigned long line)
    {
        checkStringLength(narrowTextLength(text), MAX_FILE_NAME_SIZE, message, file, line);
        FileNameT name;
        (void)name.assign(text);
        return name;
    }

    // Setter of a file name attribute.
    void assignFileName(FileNameT& attribute, const char* text, const char* message, const char* file,
                        unsigned long line)
    {
        const FileNameT name = checkedFileName(text, message, file, line);
        mark_modified();
        attribute = name;
    }

    // Setter of a reference attribute (untyped or typed).
    template <class RefT>
    void assignReference(RefT& attribute, const RefT& value, const char* message, const char* file,
                         unsigned long line)
    {
        checkReferenceDatabase(*this, value, message, file, line);
        mark_modified();
        attribute = value;
    }

    // Setter of an attribute without a limit: marked, then stored.
    template <class ValueT>
    void assignValue(ValueT& attribute, const ValueT& value)
    {
        mark_modified();
        attribute = value;
    }

    // Status words: status = (status OR set) AND NOT clear, marked first.
    template <class WordT>
    void modifyStatusWord(WordT& status, WordT set, WordT clear)
    {
        mark_modified();
        status = static_cast<WordT>((status | set) & ~clear);
    }

    // The reference a copy of this object keeps: null when it points into
    // another database than this object's.
    template <class RefT>
    [[nodiscard]] RefT keptForCopy(const RefT& source) const
    {
        return get_object_id().is_compatible_database(source.get_object_id()) ? source : RefT();
    }

    // First step of an assignment from another object of the class, given
    // the source's references: refuses one into another database (20015,
    // nothing changed), then marks this object modified.
    void beginAssignment(std::initializer_list<const d_Ref_AnyC*> sourceReferences, const char* file,
                         unsigned long line)
    {
        for (const d_Ref_AnyC* reference : sourceReferences) {
            checkReferenceDatabase(*this, *reference, "", file, line);
        }
        mark_modified();
    }
};

}  // namespace ODM
