#pragma once
// What projections and transformations share: a name of at most 32
// characters, a modification time the caller keeps, a status word and
// exactly one parameter block, owned alone. A block handed in is cloned
// (the caller keeps its own), null stands for the undefined block, and the
// block handed out stays the object's until it is replaced or the object
// goes. Derived names its source file (c_source) for its errors.
#include "ODB/Odb_Ool/ODM_PersistentObject.h"

#include "ODM_WString.h"

#include <cstdint>
#include <memory>

namespace ODM {

template <class Derived, class Param, class UndefinedParam>
class ParameterisedObjectT : public PersistentObjectT<Derived> {
public:
    static constexpr unsigned MAX_NAME_LENGTH = 32;

    const char16_t* getName() const { return m_name.wcstr(); }
    // Over MAX_NAME_LENGTH characters: 20027, nothing changed.
    void setName(const char16_t* name) { this->assignText(m_name, name, "", Derived::c_source, __LINE__); }
    double getModificationTime() const { return m_modificationTime; }
    void setModificationTime(double time) { this->assignValue(m_modificationTime, time); }
    uint8_t getStatus() const { return m_status; }
    void modifyStatus(uint8_t set, uint8_t clear) { this->modifyStatusWord(m_status, set, clear); }

    void release_owned_parts() override { m_parameters.reset(); }

protected:
    ParameterisedObjectT() : m_parameters(new UndefinedParam()) {}
    // The derived constructor puts the block in place (holdBlock).
    ParameterisedObjectT(const char16_t* name, double modificationTime, uint8_t status)
        : m_modificationTime(modificationTime), m_status(status)
    {
        this->takeText(m_name, name, "", Derived::c_source, __LINE__);
    }
    ParameterisedObjectT(const ObjectIdC& storedId, const char16_t* name, double modificationTime, uint8_t status)
        : PersistentObjectT<Derived>(storedId), m_modificationTime(modificationTime), m_status(status)
    {
        this->takeText(m_name, name, "", Derived::c_source, __LINE__);
    }
    ParameterisedObjectT(const ParameterisedObjectT& other)
        : PersistentObjectT<Derived>(other),
          m_name(other.m_name),
          m_modificationTime(other.m_modificationTime),
          m_status(other.m_status),
          m_parameters(blockOf(other.m_parameters.get()))
    {
    }
    ~ParameterisedObjectT() override = default;

    // A clone of `parameters`, the undefined block for null.
    [[nodiscard]] static std::unique_ptr<Param> blockOf(const Param* parameters)
    {
        return std::unique_ptr<Param>(parameters != nullptr ? parameters->clone() : new UndefinedParam());
    }
    Param* heldBlock() const { return m_parameters.get(); }
    // Puts `block` in place without marking (constructors, copies).
    void holdBlock(std::unique_ptr<Param> block) { m_parameters = std::move(block); }
    // The block setter: marks the object modified, then holds `block`.
    void replaceBlock(std::unique_ptr<Param> block)
    {
        this->mark_modified();
        m_parameters = std::move(block);
    }
    // Assignment from `other` with `block` (made from other's beforehand):
    // marks a stored target modified, so the change is written; id and
    // state stay the target's.
    void assignFrom(const ParameterisedObjectT& other, std::unique_ptr<Param> block)
    {
        this->beginAssignment({}, Derived::c_source, __LINE__);
        PersistentObjectT<Derived>::operator=(other);
        m_name = other.m_name;
        m_modificationTime = other.m_modificationTime;
        m_status = other.m_status;
        m_parameters = std::move(block);
    }

private:
    WStringC<MAX_NAME_LENGTH> m_name;
    double m_modificationTime = 0.0;
    uint8_t m_status = 0;
    std::unique_ptr<Param> m_parameters;
};

}  // namespace ODM
