#pragma once
// The built-in default user sets of the receiver, by the default
// configuration id of the sensor type: for each set a set file image
// (".ffg") and an application archive image (".afg"). The images are built
// once, at first use, from the item values of each set.
#include "Ccf/CCF_USR_DefaultConfigSet.h"

namespace QCF::USR {

class DefaultConfigSetC : public CCF::USR::DefaultConfigSetI {
public:
    unsigned long getDefConfigNo(unsigned long id) override;
    unsigned long getFWDefConfigDataSize(unsigned long id, unsigned long n) override;
    unsigned long getApplDefConfigDataSize(unsigned long id, unsigned long n) override;
    const unsigned char* getFWDefConfigData(unsigned long id, unsigned long n) override;
    const unsigned char* getApplDefConfigData(unsigned long id, unsigned long n) override;
};

} // namespace QCF::USR
