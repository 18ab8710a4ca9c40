#pragma once
// A long-running operation an application can start, stop and watch. The
// firmware implements none; the interface is there for the applications.
#include "API_Base.h"

namespace CPI {

class OperationImplC;

class OperationC : public API::BaseC {
public:
    enum OpStateT { OP_IDLE = 0, OP_RUNNING = 1, OP_STOPPED = 2, OP_FAILED = 3 };

    explicit OperationC(API::ImplObjectC* impl);
    OperationC(const OperationC&) = delete;
    OperationC& operator=(const OperationC&) = delete;

    bool Start();
    void Stop();
    void* GetSubject();
    OpStateT GetState();

private:
    OperationImplC& impl() const;
};

class OperationImplC : public API::ImplObjectC {
public:
    API::BaseC* GetApiBase() const override;

    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual void* GetSubject() = 0;
    virtual OperationC::OpStateT GetState() = 0;
};

} // namespace CPI
