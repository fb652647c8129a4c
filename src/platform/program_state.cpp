/*
 * Keeps track of the current program state and the objects each state owns. Put records an object
 * in m_owned, which gives the order of destruction, and its address in a slot, where Get finds it
 * without a lock.
 */
#include "platform/program_state.h"

#include <QtGlobal>

#include <cxxabi.h>

namespace {
// The innermost state. The constructor saves the previous one and the destructor puts it back, so
// nested states must be destroyed in reverse order.
ProgramState* current = nullptr;
}

ProgramState::ProgramState()
    : m_slots(std::make_unique<std::atomic<void*>[]>(kSlotCount)), m_outer(std::exchange(current, this))
{
}

ProgramState::~ProgramState()
{
    // A destructor may ask for an object that is gone: that is made anew, and destroyed by a later turn of the loop.
    while (!m_owned.empty()) {
        // Taken out of the list first, because the destructor run below may append to it through
        // Put.
        Owned last = std::move(m_owned.back());
        m_owned.pop_back();
        const void* address = last.Object.get();
        last.Object.reset();
        if (m_slots[last.Slot].load(std::memory_order_relaxed) == address)
            m_slots[last.Slot].store(nullptr, std::memory_order_relaxed);
    }
    current = m_outer;
}

ProgramState& ProgramState::Current()
{
    if (!current) [[unlikely]]
        qFatal("There is no ProgramState. A test gets one from the fixture ProgramTest.");
    return *current;
}

ProgramState* ProgramState::Find() noexcept
{
    return current;
}

std::size_t ProgramState::NewSlot()
{
    static std::atomic<std::size_t> slotCount = 0;
    const std::size_t slot = slotCount++;
    if (slot >= kSlotCount)
        qFatal("More kinds of program-wide object than ProgramState has slots for.");
    return slot;
}

void ProgramState::NotProvided(const char* typeName)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(typeName, nullptr, nullptr, &status);
    qFatal("%s is asked for before the program provided it.", status == 0 && readable ? readable : typeName);
}

void ProgramState::Put(std::size_t slot, std::shared_ptr<void> object)
{
    // The mutex is recursive, since Make already holds it when it calls Put.
    std::lock_guard lock(m_making);
    void* address = object.get();
    // An object that is replaced stays owned, so references to it hold until the state ends.
    m_owned.push_back({slot, std::move(object)});
    m_slots[slot].store(address, std::memory_order_release);
}
