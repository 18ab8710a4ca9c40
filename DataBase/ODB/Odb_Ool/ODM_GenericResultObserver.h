#pragma once
// What an owner of generic result blocks hears of them: the first change of
// a block since it was last clean (so the owner marks itself modified), and
// the destruction of a block it holds (so it forgets the block).
namespace ODM {

class GenericResultC;

class GenericResultObserverI {
public:
    enum ChangeKindT : int { GR_Modified = 0, GR_Destroyed = 1 };

    virtual ~GenericResultObserverI() = default;
    // GR_Destroyed is told from the block's destructor: an observer must not
    // raise for it.
    virtual void genericResultChanged(int kind, GenericResultC* block) = 0;
};

} // namespace ODM
