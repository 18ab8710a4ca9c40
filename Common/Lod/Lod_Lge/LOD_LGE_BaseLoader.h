#pragma once
// The loader contract of an upload: a loader receives an object's physical
// header, may veto its body, receives the body in blocks and is told when
// the object is complete. The factory makes a loader by object type.
#include "Lod/Lod_Lge/LOD_LGE_CommonPhyHdr.h"

namespace LOD::LGE {

class BaseLoaderC {
public:
    // `header` points at the object's raw physical header, whose first two
    // bytes give its length.
    [[nodiscard]] virtual long startLoader(const unsigned char*& header) = 0;
    virtual bool isVeto() = 0;
    [[nodiscard]] virtual long loadData(unsigned char* data, unsigned long length) = 0;
    [[nodiscard]] virtual long finishPhyObjLoad() = 0;
    virtual ~BaseLoaderC() = default;
};

class LoaderC : public BaseLoaderC {
public:
    // Decodes the common fields into m_CommonPhyHdr and advances `header`
    // past them. RC_NOTOK for a header whose fields do not fit its length.
    [[nodiscard]] long startLoader(const unsigned char*& header) override;
    bool isVeto() override { return false; }

    const CommonPhyHdrT& getCommonPhyHdr() const { return m_CommonPhyHdr; }

protected:
    CommonPhyHdrT m_CommonPhyHdr;
    uint16_t m_uiDecodedLength = 0;
};

class BaseLoaderFactoryC {
public:
    // Application objects (420 to 424, 430 to 434, 440, 441) and embedded
    // application files (530); RC_NA for any other type.
    [[nodiscard]] virtual long createLoaderObj(unsigned short type, BaseLoaderC*& out);
    virtual void releaseLoaderObj(BaseLoaderC*& loader);
    virtual ~BaseLoaderFactoryC() = default;
};

} // namespace LOD::LGE
