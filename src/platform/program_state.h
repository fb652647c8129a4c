#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

/// Owns every program-wide object: the data module, the settings records, the caches, and the interfaces through
/// which a lower layer reaches a higher one. The application has one; each test makes its own and so starts afresh.
///
/// An object is made on first use: an interface whose entries are all for an implementation to give names the one
/// that stands in until another is provided (`using Standby = ...;`); one that names none must be provided before it
/// is asked for, and stops the program at once if it was not. Objects are destroyed in the reverse order of
/// their making. One whose destructor needs another asks for that other in its constructor.
///
/// Worker threads ask for objects too (a mailing's messages are personalized on several threads). Finding an object
/// takes no lock: the slots are a fixed array that never moves, read with acquire. Making one takes the lock, and
/// the object made is published only after its constructor has finished; a constructor may ask for other objects.
class ProgramState {
public:
    /// Becomes the current state until it is destroyed.
    ProgramState();
    ~ProgramState();
    ProgramState(const ProgramState&) = delete;
    ProgramState& operator=(const ProgramState&) = delete;

    static ProgramState& Current();
    /// The current state, or null where there is none: for the debug log, which every routine calls.
    static ProgramState* Find() noexcept;

    template <class T>
    T& Get()
    {
        const std::size_t slot = SlotOf<T>();
        void* object = m_slots[slot].load(std::memory_order_acquire);
        if (!object) [[unlikely]]
            object = Make<T>(slot);
        return *static_cast<T*>(object);
    }

    /// The T that was made or provided, without making one; null when there is none yet.
    template <class T>
    T* Existing() const noexcept
    {
        return static_cast<T*>(m_slots[SlotOf<T>()].load(std::memory_order_acquire));
    }

    template <class T>
    void Set(std::shared_ptr<T> object)
    {
        Put(SlotOf<T>(), std::move(object));
    }

private:
    /// More kinds of object than the program has; a slot beyond it stops the program at once.
    static constexpr std::size_t kSlotCount = 4096;

    template <class T>
    void* Make(std::size_t slot)
    {
        std::lock_guard lock(m_making);
        if (void* object = m_slots[slot].load(std::memory_order_acquire))
            return object;
        if constexpr (std::is_abstract_v<T>) {
            if constexpr (requires { typename T::Standby; })
                Put(slot, std::shared_ptr<T>(std::make_shared<typename T::Standby>()));
            else
                NotProvided(typeid(T).name());
        } else
            Put(slot, std::make_shared<T>());
        return m_slots[slot].load(std::memory_order_acquire);
    }

    template <class T>
    static std::size_t SlotOf()
    {
        static const std::size_t slot = NewSlot();
        return slot;
    }
    static std::size_t NewSlot();
    [[noreturn]] static void NotProvided(const char* typeName);
    void Put(std::size_t slot, std::shared_ptr<void> object);

    struct Owned {
        std::size_t Slot;
        std::shared_ptr<void> Object;
    };
    std::unique_ptr<std::atomic<void*>[]> m_slots;
    std::recursive_mutex m_making;
    std::vector<Owned> m_owned;
    ProgramState* m_outer;
};

/// The program's one T.
template <class T>
T& Instance()
{
    return ProgramState::Current().Get<T>();
}

/// Makes an Implementation the program's one Interface from now on, in place of the interface's own default.
template <class Interface, class Implementation, class... Args>
Implementation& Provide(Args&&... args)
{
    auto object = std::make_shared<Implementation>(std::forward<Args>(args)...);
    ProgramState::Current().Set<Interface>(object);
    return *object;
}
