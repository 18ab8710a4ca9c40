#include "os/DeferredWakes.h"

#include "os/WaitTarget.h"

#include <algorithm>
#include <array>

namespace OS {

namespace {

// The calling thread's open scopes and the words whose sleepers wait for a
// wake-up. Only addresses are kept: a word gone by the time it is woken
// costs the kernel a look and wakes nobody it should not (a sleeper may
// always be woken early and look again).
struct HeldWakesT {
    int scopes = 0;
    int count = 0;
    std::array<std::atomic<uint32_t>*, 8> words{};
};

thread_local HeldWakesT t_held;

} // namespace

DeferredWakesC::DeferredWakesC()
{
    ++t_held.scopes;
}

DeferredWakesC::~DeferredWakesC()
{
    if (--t_held.scopes == 0) {
        release();
    }
}

bool DeferredWakesC::hold(std::atomic<uint32_t>* word)
{
    HeldWakesT& held = t_held;
    if (held.scopes == 0) {
        return false;
    }
    const auto end = held.words.begin() + held.count;
    if (std::find(held.words.begin(), end, word) != end) {
        return true;
    }
    if (held.count == static_cast<int>(held.words.size())) {
        return false; // full: this one is woken at once
    }
    held.words[static_cast<size_t>(held.count++)] = word;
    return true;
}

void DeferredWakesC::release()
{
    HeldWakesT& held = t_held;
    // Taken off the list first: a wake-up never runs twice.
    const int count = held.count;
    held.count = 0;
    for (int k = 0; k < count; ++k) {
        WaitTargetT::wakeSleepers(held.words[static_cast<size_t>(k)]);
    }
}

int DeferredWakesC::heldWakes()
{
    return t_held.count;
}

} // namespace OS
