#pragma once
// The exported connection handle. So far it carries the name of the
// record-layer storage's factory, which a connection given no storage type
// selects.
namespace ODM {

class DbConnectionC {
public:
    static const char* c_szST4STORAGE_FACTORY_NAME;
};

}  // namespace ODM
