/*
 * Defines two records, each as a pair of classes: an SDI handle that callers use and an ODM
 * implementation that holds the values. The fields stand once in list macros, and each class
 * expands a list with a different macro to get declarations, accessors or members. Both classes of
 * a pair therefore stay in step when a list changes. The instrument name and status are outside
 * the lists and are written by hand in both classes.
 */
#pragma once
// Identity of a measuring instrument, and the display attributes of a code
// or feature.

#include "API_Base.h"
#include "ODM_WString.h"
#include "SDI_RecordFields.h"

#include <cstdint>
#include <string>

// Narrow texts of the instrument record (stored copies; null stores "").
#define SDI_INSTRUMENT_TEXTS(F)                                                                                        \
    F(InstrumentType, instrumentType)                                                                                  \
    F(InstrumentFamily, instrumentFamily)                                                                              \
    F(InstrumentSerialNum, instrumentSerialNum)                                                                        \
    F(EDMSerialNum, edmSerialNum)

// An entry gives the type, the accessor name and the member name. FIRST takes the first entry so
// that a user of the list can treat it differently, for example where a separator must be left
// out. A new entry reaches the handle, the implementation and isEqual without further edits.
#define SDI_INSTRUMENT_NUMBERS(FIRST, F, S)                                                                            \
    FIRST(float, AngleAccuracy, angleAccuracy, 0.0f)                                                                   \
    F(uint32_t, InstrumentFwVersion, instrumentFwVersion, 0)                                                           \
    F(uint32_t, EDMFwVersion, edmFwVersion, 0)                                                                         \
    F(uint32_t, LockonFwVersion, lockonFwVersion, 0)                                                                   \
    F(uint32_t, QuickfindFwVersion, quickfindFwVersion, 0)

// Same form as the instrument numbers. The order of the entries is also the order in which the
// implementation declares its members.
#define SDI_DISPLAY_ATTRIBUTES(FIRST, F, S)                                                                            \
    FIRST(uint32_t, Colour, colour, 0)                                                                                 \
    F(uint16_t, PointSize, pointSize, 0)                                                                               \
    F(uint16_t, IconReference, iconReference, 0)                                                                       \
    F(uint16_t, RotationAngle, rotationAngle, 0)                                                                       \
    F(uint16_t, LineThickness, lineThickness, 0)                                                                       \
    F(uint16_t, LineStyle, lineStyle, 0)                                                                               \
    F(uint16_t, ShadingStyle, shadingStyle, 0)                                                                         \
    F(uint32_t, ShadingColour, shadingColour, 0)

// Only declares; the bodies come from SDI_TEXT_FORWARD in the source file, so the signatures in
// both must agree.
#define SDI_TEXT_HANDLE_DECL(Name, name)                                                                               \
    const char* Get##Name() const;                                                                                     \
    void Set##Name(const char* v);
// The getter returns a pointer into the stored string, which stays valid only until that text is
// set again or the object is destroyed. The null test is needed because assigning a null pointer
// to a std::string is undefined.
#define SDI_TEXT_IMPL(Name, name)                                                                                      \
    const char* get##Name() const { return m_##name.c_str(); }                                                         \
    void set##Name(const char* v) { m_##name = v != nullptr ? v : ""; }
#define SDI_TEXT_MEMBER(Name, name) std::string m_##name;

namespace ODM {
// Declared ahead so that the handle classes can name their implementations as template arguments
// before those are defined below.
class InstrumentInfoDataC;
class DisplayAttributesC;
} // namespace ODM

namespace SDI {

class InstrumentInfoDataC : public API::HandleT<InstrumentInfoDataC, ODM::InstrumentInfoDataC> {
public:
    using HandleT::HandleT;
    // Four narrow texts and three trailing versions share their types, so arguments swapped among
    // them still compile; keep to the declared order.
    InstrumentInfoDataC(const char16_t* name, unsigned long status, const char* type, const char* family,
                        const char* serialNum, const char* edmSerialNum, float angleAccuracy, uint32_t instrumentFw,
                        uint32_t edmFw, uint32_t lockonFw, uint32_t quickfindFw);

    // A name longer than 16 characters, or null, leaves the name empty.
    const char16_t* GetInstrumentName() const;
    void SetInstrumentName(const char16_t* name);
    unsigned long GetInstrumentInfoStatus() const;
    // Sets bits first and clears afterwards, so a bit given in both arguments ends up cleared.
    void ModifyInstrumentInfoStatus(unsigned long set, unsigned long clear);
    SDI_INSTRUMENT_TEXTS(SDI_TEXT_HANDLE_DECL)
    SDI_INSTRUMENT_NUMBERS(SDI_HANDLE_FIELD, SDI_HANDLE_FIELD, SDI_HANDLE_STATUS)
    bool IsEqual(const InstrumentInfoDataC& other) const;
};

// Has no constructor from values; the fields are filled one by one through the setters.
class DisplayAttributesC : public API::HandleT<DisplayAttributesC, ODM::DisplayAttributesC> {
public:
    using HandleT::HandleT;
    SDI_DISPLAY_ATTRIBUTES(SDI_HANDLE_FIELD, SDI_HANDLE_FIELD, SDI_HANDLE_STATUS)
};

} // namespace SDI

namespace ODM {

// The implementation side: it owns the strings and numbers, while the handle above only forwards
// to it.
class InstrumentInfoDataC : public API::ImplObjectC {
public:
    // Flag values belong to the job database.
    enum InstrumentInfoStatusT : uint32_t {};

    // Leaves the texts empty and the status at 0.
    InstrumentInfoDataC() = default;
    InstrumentInfoDataC(const char16_t* name, InstrumentInfoStatusT status, const char* type, const char* family,
                        const char* serialNum, const char* edmSerialNum, float angleAccuracy, uint32_t instrumentFw,
                        uint32_t edmFw, uint32_t lockonFw, uint32_t quickfindFw);

    const char16_t* getInstrumentName() const { return m_instrumentName.wcstr(); }
    // Replaces the whole name through a temporary, so nothing of the former name remains.
    void setInstrumentName(const char16_t* name) { m_instrumentName = WStringC<16>(name); }
    unsigned long getInstrumentInfoStatus() const { return m_status; }
    void modifyInstrumentInfoStatus(unsigned long set, unsigned long clear)
    {
        // Status 5 with set 2 and clear 1 becomes 7 and then 6. The cast is needed because the bit
        // operations yield an integer, not the enum.
        m_status = static_cast<InstrumentInfoStatusT>((m_status | set) & ~clear);
    }
    SDI_INSTRUMENT_TEXTS(SDI_TEXT_IMPL)
    SDI_INSTRUMENT_NUMBERS(SDI_IMPL_FIELD, SDI_IMPL_FIELD, SDI_IMPL_STATUS)
    bool isEqual(const InstrumentInfoDataC& o) const;
    API::BaseC* GetApiBase() const override;

private:
    WStringC<16> m_instrumentName;
    // The braces give 0, a valid value although the enum has no enumerators.
    InstrumentInfoStatusT m_status{};
    SDI_INSTRUMENT_TEXTS(SDI_TEXT_MEMBER)
    SDI_INSTRUMENT_NUMBERS(SDI_IMPL_MEMBER, SDI_IMPL_MEMBER, SDI_IMPL_MEMBER)
};

class DisplayAttributesC : public API::ImplObjectC {
public:
    // Accessors here and members below come from the same list, so neither can lack a field that
    // the other has.
    SDI_DISPLAY_ATTRIBUTES(SDI_IMPL_FIELD, SDI_IMPL_FIELD, SDI_IMPL_STATUS)
    API::BaseC* GetApiBase() const override;

private:
    SDI_DISPLAY_ATTRIBUTES(SDI_IMPL_MEMBER, SDI_IMPL_MEMBER, SDI_IMPL_MEMBER)
};

} // namespace ODM
