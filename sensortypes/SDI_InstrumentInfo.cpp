/*
 * Builds, compares and forwards the instrument record, and forwards the fields of the display
 * attributes. Calls on an SDI handle go through GetImpl() to the ODM object that holds the values.
 * Most of the per-field code is expanded from the field lists in the header, so a field added to a
 * list there is also compared and forwarded here.
 */
#include "SDI_InstrumentInfo.h"

#include "API_HandleT.h"

namespace ODM {

InstrumentInfoDataC::InstrumentInfoDataC(const char16_t* name, InstrumentInfoStatusT status, const char* type,
                                         const char* family, const char* serialNum, const char* edmSerialNum,
                                         float angleAccuracy, uint32_t instrumentFw, uint32_t edmFw, uint32_t lockonFw,
                                         uint32_t quickfindFw)
    : m_instrumentName(name), m_status(status), m_angleAccuracy(angleAccuracy), m_instrumentFwVersion(instrumentFw),
      m_edmFwVersion(edmFw), m_lockonFwVersion(lockonFw), m_quickfindFwVersion(quickfindFw)
{
    // The texts go through their setters, not the initialiser list, because the setters turn null
    // into an empty string; building a std::string from null is undefined.
    setInstrumentType(type);
    setInstrumentFamily(family);
    setInstrumentSerialNum(serialNum);
    setEDMSerialNum(edmSerialNum);
}

// Each expansion starts with its own &&, so it can only follow a complete comparison.
#define SDI_TEXT_EQUAL(Name, name) &&m_##name == o.m_##name

bool InstrumentInfoDataC::isEqual(const InstrumentInfoDataC& o) const
{
    // The status and the name open the expression, and the lists append one term per field. All
    // fields must match, firmware versions included.
    return m_status == o.m_status && m_instrumentName == o.m_instrumentName SDI_INSTRUMENT_TEXTS(SDI_TEXT_EQUAL)
        SDI_INSTRUMENT_NUMBERS(SDI_EQUAL, SDI_EQUAL, SDI_EQUAL);
}

#undef SDI_TEXT_EQUAL

API::BaseC* InstrumentInfoDataC::GetApiBase() const
{
    return lazyApiBase<SDI::InstrumentInfoDataC>();
}

API::BaseC* DisplayAttributesC::GetApiBase() const
{
    return lazyApiBase<SDI::DisplayAttributesC>();
}

} // namespace ODM

// Explicit instantiation emits the HandleT members for these two pairs in this translation unit.
template class API::HandleT<SDI::InstrumentInfoDataC, ODM::InstrumentInfoDataC>;
template class API::HandleT<SDI::DisplayAttributesC, ODM::DisplayAttributesC>;

namespace SDI {

// The status is narrowed to the 32 bits of the enum's underlying type. The new implementation
// object is handed to the HandleT base.
InstrumentInfoDataC::InstrumentInfoDataC(const char16_t* name, unsigned long status, const char* type, const char* family,
                                         const char* serialNum, const char* edmSerialNum, float angleAccuracy,
                                         uint32_t instrumentFw, uint32_t edmFw, uint32_t lockonFw, uint32_t quickfindFw)
    : HandleT(new ODM::InstrumentInfoDataC(name, static_cast<ODM::InstrumentInfoDataC::InstrumentInfoStatusT>(status), type,
                                           family, serialNum, edmSerialNum, angleAccuracy, instrumentFw, edmFw, lockonFw,
                                           quickfindFw))
{
}

const char16_t* InstrumentInfoDataC::GetInstrumentName() const { return GetImpl()->getInstrumentName(); }
void InstrumentInfoDataC::SetInstrumentName(const char16_t* name) { GetImpl()->setInstrumentName(name); }
unsigned long InstrumentInfoDataC::GetInstrumentInfoStatus() const { return GetImpl()->getInstrumentInfoStatus(); }
void InstrumentInfoDataC::ModifyInstrumentInfoStatus(unsigned long set, unsigned long clear)
{
    GetImpl()->modifyInstrumentInfoStatus(set, clear);
}
// Compares the values of the two records, so two handles on different objects can be equal.
bool InstrumentInfoDataC::IsEqual(const InstrumentInfoDataC& o) const { return GetImpl()->isEqual(*o.GetImpl()); }

// Gives each text a Get and a Set definition, matching the declarations that SDI_TEXT_HANDLE_DECL
// makes in the class.
#define SDI_TEXT_FORWARD(Name, name)                                                                                   \
    const char* InstrumentInfoDataC::Get##Name() const { return GetImpl()->get##Name(); }                              \
    void InstrumentInfoDataC::Set##Name(const char* v) { GetImpl()->set##Name(v); }
SDI_INSTRUMENT_TEXTS(SDI_TEXT_FORWARD)
#undef SDI_TEXT_FORWARD

#define SDI_RECORD_CLASS InstrumentInfoDataC
SDI_INSTRUMENT_NUMBERS(SDI_FORWARD_FIELD, SDI_FORWARD_FIELD, SDI_FORWARD_STATUS)
#undef SDI_RECORD_CLASS

#define SDI_RECORD_CLASS DisplayAttributesC
SDI_DISPLAY_ATTRIBUTES(SDI_FORWARD_FIELD, SDI_FORWARD_FIELD, SDI_FORWARD_STATUS)
#undef SDI_RECORD_CLASS

} // namespace SDI
