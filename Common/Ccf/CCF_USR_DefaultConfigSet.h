#pragma once
// Supplier of the built-in default user sets of a sensor type: for each
// default configuration id, a number of set-file images and archive images.
namespace CCF::USR {

class DefaultConfigSetI {
public:
    virtual unsigned long getDefConfigNo(unsigned long id) = 0;
    // Null when the default has no such image.
    virtual const unsigned char* getFWDefConfigData(unsigned long id, unsigned long index) = 0;
    virtual unsigned long getFWDefConfigDataSize(unsigned long id, unsigned long index) = 0;
    virtual const unsigned char* getApplDefConfigData(unsigned long id, unsigned long index) = 0;
    virtual unsigned long getApplDefConfigDataSize(unsigned long id, unsigned long index) = 0;

protected:
    ~DefaultConfigSetI() = default;
};

} // namespace CCF::USR
