#pragma once
// What the NTRIP page and the additional-options screen read and write of a
// rover's or a reference's options without knowing which of the two it is:
// the Use-NTRIP choice and the NTRIP texts. The concrete models keep the
// texts as 8-bit fields of their copy of the receiver's item.
#include "appframe/ABL_ConfigModel.h"
#include "utilkit/String.h"

namespace GBL {

class ConfigAddOptionsModelC : public ABL::ConfigModelC {
public:
    // The Use-NTRIP choice: 0 no, 1 yes.
    virtual int GetCasterType() const = 0;
    virtual void SetCasterType(int type) = 0;
    // The NTRIP user name; a reference has none (empty, writes ignored).
    virtual StringC GetNtripUserId() const = 0;
    virtual void SetNtripUserId(const StringC& user) = 0;
    virtual StringC GetNtripPassword() const = 0;
    virtual void SetNtripPassword(const StringC& password) = 0;
    virtual StringC GetNtripMountPnt() const = 0;
    virtual void SetNtripMountPnt(const StringC& mountPoint) = 0;
};

} // namespace GBL
