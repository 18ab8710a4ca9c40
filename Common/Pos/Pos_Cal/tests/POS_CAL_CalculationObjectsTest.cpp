// Calculation objects: every component reaches its owner, and every owner
// its peers of the same engine object only.
#include "Pos/Pos_Cal/CCalEngine.h"

#include <gtest/gtest.h>

namespace {

// Tells by address alone whether p lies in the engine object. The range includes its first byte
// and excludes the byte after its last, so a member at offset zero counts as inside while an
// object placed directly behind does not. A null pointer is outside.
bool inside(const void* p, const CCalEngine* engine)
{
    const auto* begin = reinterpret_cast<const char*>(engine);
    const auto* at = static_cast<const char*>(p);
    return at >= begin && at < begin + sizeof(CCalEngine);
}

TEST(CalculationObjects, EveryComponentReturnsItsCalculationObject)
{
    // The casts choose which base class answers, since several bases offer GetOwner and an
    // unqualified call would be ambiguous. Bases sit at different offsets inside the object, so
    // each one must find its way back to the start of the whole object and not return its own
    // address.
    CCalEngine& e = *getMainEngine();
    CCalGeneral& g = e.general;
    EXPECT_EQ(static_cast<CFlags&>(g).GetOwner(), &g);
    EXPECT_EQ(static_cast<CFileIn&>(g).GetOwner(), &g);
    EXPECT_EQ(static_cast<CProcControl&>(g).GetOwner(), &g);
    EXPECT_EQ(static_cast<CIOAmbs&>(g).GetOwner(), &g);
    EXPECT_EQ(static_cast<COSShellPsi&>(g).GetOwner(), &g);
    EXPECT_EQ(static_cast<CInitStaInfo&>(g).GetOwner(), &g);
    EXPECT_EQ(static_cast<CTimeManagement&>(g).GetOwner(), &g);
    EXPECT_EQ(static_cast<CCycleSlip&>(g).GetOwner(), &g);

    CCalPosition& p = e.position;
    EXPECT_EQ(static_cast<CPosKalman&>(p).GetOwner(), &p);
    EXPECT_EQ(static_cast<CPosRes&>(p).GetOwner(), &p);
    EXPECT_EQ(static_cast<CPosUpdate&>(p).GetOwner(), &p);
    EXPECT_EQ(static_cast<CPosition&>(p).GetOwner(), &p);

    CCalPositionTools& t = e.tools;
    EXPECT_EQ(static_cast<CCompInfo&>(t).GetOwner(), &t);
    EXPECT_EQ(static_cast<CElevAzimuth&>(t).GetOwner(), &t);
    EXPECT_EQ(static_cast<CTimeTag&>(t).GetOwner(), &t);
    EXPECT_EQ(static_cast<CRtcmMsg&>(t).GetOwner(), &t);

    CCalAmbiguityTask& k = e.task;
    EXPECT_EQ(static_cast<CAmbiguityTask&>(k).GetOwner(), &k);
    EXPECT_EQ(static_cast<CAmbiguityCheckReset&>(k).GetOwner(), &k);

    CCalAmbiguityFloat& f = e.floatStage;
    EXPECT_EQ(static_cast<CInitMode&>(f).GetOwner(), &f);
    EXPECT_EQ(static_cast<CIndexArray&>(f).GetOwner(), &f);
    EXPECT_EQ(static_cast<CAmbiguityKalman&>(f).GetOwner(), &f);
    EXPECT_EQ(static_cast<CMeasurementUpdate&>(f).GetOwner(), &f);

    CCalAmbiguityFix& x = e.fix;
    EXPECT_EQ(static_cast<CAmbiguityLambda&>(x).GetOwner(), &x);
    EXPECT_EQ(static_cast<CAmbiguityLook&>(x).GetOwner(), &x);
    EXPECT_EQ(static_cast<CAmbiguityTest&>(x).GetOwner(), &x);
    EXPECT_EQ(static_cast<CAmbFix&>(x).GetOwner(), &x);

    // The ambiguity stage's peers record names members of the same object.
    EXPECT_EQ(e.ambiguityPeers.pPosition, &p);
    EXPECT_EQ(e.ambiguityPeers.pFix, &x);
    // The cast adjusts the address to the CProcControl part of general, which need not be where
    // general itself begins.
    EXPECT_EQ(e.ambiguityPeers.pControl, static_cast<CProcControl*>(&g));

    // The engine object's own address is that of its first member.
    EXPECT_EQ(static_cast<void*>(&e), static_cast<void*>(&g));
}

TEST(CalculationObjects, PeersStayInsideTheirEngineObject)
{
    // Both engines take a turn as the owner, so a peer lookup hard-wired to one of them fails in
    // the other's turn.
    for (CCalEngine* e : {getMainEngine(), getCheckEngine()}) {
        CCalEngine* other = e == getMainEngine() ? getCheckEngine() : getMainEngine();
        // Six calculation objects with five peers each give thirty pointers. The conversion to
        // const void pointers keeps the addresses unchanged, so they can share one array.
        const void* peers[] = {
            e->general.position(),   e->general.tools(),    e->general.task(),     e->general.floatStage(),
            e->general.fix(),        e->position.general(), e->position.tools(),   e->position.task(),
            e->position.floatStage(), e->position.fix(),    e->tools.general(),    e->tools.position(),
            e->tools.task(),         e->tools.floatStage(), e->tools.fix(),        e->task.general(),
            e->task.position(),      e->task.tools(),       e->task.floatStage(),  e->task.fix(),
            e->floatStage.general(), e->floatStage.position(), e->floatStage.tools(), e->floatStage.task(),
            e->floatStage.fix(),     e->fix.general(),      e->fix.position(),     e->fix.tools(),
            e->fix.task(),           e->fix.floatStage()};
        // The second check catches a peer taken from the other engine, and the first also catches
        // a null or stray pointer.
        for (const void* peer : peers) {
            EXPECT_TRUE(inside(peer, e));
            EXPECT_FALSE(inside(peer, other));
        }
        // Lying inside the engine does not prove that a pointer names the right member, so three
        // links are compared exactly.
        EXPECT_EQ(e->position.general(), &e->general);
        EXPECT_EQ(e->fix.floatStage(), &e->floatStage);
        EXPECT_EQ(e->general.task(), &e->task);
    }
    // With one shared object behind both getters, the separation tested above would mean nothing.
    EXPECT_NE(getMainEngine(), getCheckEngine());
}

} // namespace
