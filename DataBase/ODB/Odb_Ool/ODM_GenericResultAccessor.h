#pragma once
// A typed view of one generic result block: an application's accessor is
// attached to the block of an application (settings or result), a
// technical point, a point result or a measurement - the owner makes the
// block under the given name on first use - and reads and writes values
// under fixed keys through it. Every value operation needs an attached
// block (20003 without one); the block's own rules and errors apply.
//
// The accessor never owns a block it is attached to: the owner keeps it,
// and the accessor must not outlive it. A block made by create is the
// accessor's until detach hands it to the caller; one that nobody took is
// freed when the accessor makes or attaches another or goes away, so it is
// not lost. A copy views the same attached block and owns nothing; of a
// block that create made and nobody took yet, a copy (or an assignment)
// makes an equal block of its own, so that each accessor hands out or frees
// only the block it made and none views a block another one frees.
#include "ODB/Odb_Ool/ODM_Variant.h"

#include "API_Base.h"

#include <cstdint>
#include <memory>

namespace ODM {

class ApplicationC;
class GenericResultC;
class PointResultC;
class RexaMeasurementC;
class TechnicalPointC;

class GenericResultAccessorC : public API::ImplObjectC {
public:
    // Attached to `block` (null: detached).
    explicit GenericResultAccessorC(GenericResultC* block = nullptr);
    GenericResultAccessorC(const GenericResultAccessorC& other);
    GenericResultAccessorC& operator=(const GenericResultAccessorC& other);
    ~GenericResultAccessorC() override;

    // A new empty block (no result type, capacity 15000), attached.
    void create();
    // Null detaches.
    void attach(GenericResultC* block);
    // The owner's block, made with `name` when it has none (the owner
    // marked modified); 20003 for a null owner.
    void attachApplSettings(ApplicationC* application, const char* name);
    void attachApplResult(ApplicationC* application, const char* name);
    void attachTechPointGenResult(TechnicalPointC* point, const char* name);
    void attachPointResult(PointResultC* result, const char* name);
    void attachRexaMeasResult(RexaMeasurementC* measurement, const char* name);
    // The attached block (null when none); the accessor is detached. The
    // caller takes only a block create made: an attached block stays its
    // owner's.
    [[nodiscard]] GenericResultC* detach();
    // The attached block or null; the accessor stays attached.
    GenericResultC* getBlock() const { return m_block; }

    // Those of the attached block; 20003 without one.
    void setVariant(const char* key, const VariantC& value);
    // The system's own typed accessors store their "_" keys so.
    void setVariantIntern(const char* key, const VariantC& value);
    [[nodiscard]] bool getVariant(const char* key, VariantC& out) const;
    [[nodiscard]] bool getFirstVariant(char* keyBuffer, VariantC& out);
    [[nodiscard]] bool getNextVariant(char* keyBuffer, VariantC& out);
    [[nodiscard]] uint32_t getPayLoadSize() const;
    [[nodiscard]] uint32_t getCapacity() const;
    [[nodiscard]] uint32_t getSizeOfPair(const char* key, const VariantC& value) const;

private:
    // The attached block; 20003 without one.
    [[nodiscard]] GenericResultC& block() const;
    // Attached to an equal block of its own, made from `other`'s made one.
    void takeCopyOfMade(const GenericResultAccessorC& other);

    GenericResultC* m_block;
    // The block create made while nobody took it (then m_block too).
    std::unique_ptr<GenericResultC> m_created;
};

}  // namespace ODM
