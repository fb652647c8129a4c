#include "platform/program_state.h"

#include <QtGlobal>

namespace {
ProgramState* current = nullptr;
}

ProgramState::ProgramState() : m_outer(std::exchange(current, this)) {}

ProgramState::~ProgramState()
{
    // A destructor may ask for an object that is gone: that is made anew, and destroyed by a later turn of the loop.
    while (!m_owned.empty()) {
        Owned last = std::move(m_owned.back());
        m_owned.pop_back();
        const void* address = last.Object.get();
        last.Object.reset();
        if (m_slots[last.Slot] == address)
            m_slots[last.Slot] = nullptr;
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
    static std::size_t slotCount = 0;
    return slotCount++;
}

void ProgramState::Put(std::size_t slot, std::shared_ptr<void> object)
{
    if (slot >= m_slots.size())
        m_slots.resize(slot + 1);
    m_slots[slot] = object.get();
    m_owned.push_back({slot, std::move(object)});
}
