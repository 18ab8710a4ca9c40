/*
 * Keeps one process-wide coordinate converter behind a mutex and gives its configuration to each
 * object constructed here. Setting a transformation set through any instance configures that
 * instance, then publishes a converter sharing its files as the new active one. Later
 * constructions, copies and assignments take their state from that published converter. The handle
 * class at the end forwards to the implementation class, which does the locking.
 */
#include "CVT_ActiveCoordSys.h"

#include "CVT_ActiveCoordSysImpl.h"
#include "CVT_TransformationSet.h"
#include "CVT_TransformationSetImpl.h"

#include <memory>
#include <mutex>

namespace CVT {

namespace {

// The active definition, configured once; replaced as a whole on a change.
struct ActiveSystemT {
    std::mutex lock;
    // Never null: it starts as a default converter and is only replaced by newly made ones, so
    // snapshot() can be dereferenced unchecked.
    std::shared_ptr<const ConverterImplC> converter = std::make_shared<ConverterImplC>();
};

ActiveSystemT& active()
{
    static ActiveSystemT system;
    return system;
}

// The returned pointer keeps its converter alive after the lock is released, even if another
// thread replaces the active one.
std::shared_ptr<const ConverterImplC> snapshot()
{
    ActiveSystemT& a = active();
    const std::lock_guard<std::mutex> guard(a.lock);
    return a.converter;
}

// A converter with another's configuration, sharing its open files.
class SharedConverterC : public ConverterImplC {
public:
    explicit SharedConverterC(const ConverterImplC& from) { shareFrom(from); }
};

// A converter without objects that keeps a kind.
std::shared_ptr<const ConverterImplC> emptyOfKind(ConverterImplC::KindT kind)
{
    auto empty = std::make_shared<ConverterImplC>();
    TransformationSetImplC set;
    set.kind = kind;
    empty->initializeFromTransformationSet(set);
    return empty;
}

} // namespace

ActiveCoordSysImplC::ActiveCoordSysImplC()
{
    shareFrom(*snapshot());
}

// Takes the currently active configuration, not the one held by the source object.
ActiveCoordSysImplC::ActiveCoordSysImplC(const ActiveCoordSysImplC& other) : ConverterImplC()
{
    (void)other;
    shareFrom(*snapshot());
}

ActiveCoordSysImplC& ActiveCoordSysImplC::operator=(const ActiveCoordSysImplC& other)
{
    if (this != &other) {
        shareFrom(*snapshot());
    }
    return *this;
}

ActiveCoordSysImplC::~ActiveCoordSysImplC() = default;

API::BaseC* ActiveCoordSysImplC::GetApiBase() const
{
    return lazyApiBase<ActiveCoordSysC>();
}

ConverterImplC::KindT ActiveCoordSysImplC::activeKind()
{
    return snapshot()->getKind();
}

void ActiveCoordSysImplC::setActiveCoordinateSystem(const TransformationSetImplC& set)
{
    ActiveSystemT& a = active();
    const std::lock_guard<std::mutex> guard(a.lock);
    // Drops the old converter before loading but keeps its kind, so if initialization throws, the
    // active system is left empty with that kind.
    a.converter = emptyOfKind(a.converter->getKind());
    // The base-class qualification matters: this class's overrides would lock the same
    // non-recursive mutex again.
    ConverterImplC::uninitialize();
    ConverterImplC::initializeFromTransformationSet(set);
    // The process-wide system shares this instance's open files.
    a.converter = std::make_shared<SharedConverterC>(*this);
}

void ActiveCoordSysImplC::initializeFromTransformationSet(const TransformationSetImplC& set)
{
    setActiveCoordinateSystem(set);
}

void ActiveCoordSysImplC::uninitialize()
{
    ActiveSystemT& a = active();
    const std::lock_guard<std::mutex> guard(a.lock);
    // Unlike a change of set, this does not carry over the previous kind.
    a.converter = std::make_shared<ConverterImplC>();
    ConverterImplC::uninitialize();
}

// --- handle

ActiveCoordSysC::ActiveCoordSysC() : ConverterC(new ActiveCoordSysImplC())
{
}

ActiveCoordSysC::ActiveCoordSysC(API::ImplObjectC* impl) : ConverterC(impl)
{
}

ActiveCoordSysC::ActiveCoordSysC(const ActiveCoordSysC& /*other*/) : ConverterC(new ActiveCoordSysImplC())
{
}

ActiveCoordSysC& ActiveCoordSysC::operator=(const ActiveCoordSysC& other)
{
    if (this != &other) {
        *GetImpl() = *other.GetImpl();
    }
    return *this;
}

ActiveCoordSysC::~ActiveCoordSysC() = default;

ActiveCoordSysImplC* ActiveCoordSysC::GetImpl() const
{
    // Yields null unless the implementation is an ActiveCoordSysImplC, so the pointer constructor
    // must be given one.
    return dynamic_cast<ActiveCoordSysImplC*>(ConverterC::GetImpl());
}

void ActiveCoordSysC::SetActiveCoordinateSystem(TransformationSetC set)
{
    GetImpl()->setActiveCoordinateSystem(*set.GetImpl());
}

void ActiveCoordSysC::InitializeFromTransformationSet(const TransformationSetC& set)
{
    GetImpl()->setActiveCoordinateSystem(*set.GetImpl());
}

void ActiveCoordSysC::Uninitialize()
{
    GetImpl()->uninitialize();
}

} // namespace CVT
