#pragma once

#include <QtGlobal>

#include <functional>
#include <type_traits>
#include <utility>

/// Gives a variable another value until the end of the block, however the block is left.
template <class T>
class ScopedValue {
public:
    [[nodiscard]] ScopedValue(T& variable, std::type_identity_t<T> value)
        : m_variable(variable), m_before(std::exchange(variable, std::move(value)))
    {
    }
    ~ScopedValue() { m_variable = std::move(m_before); }
    Q_DISABLE_COPY_MOVE(ScopedValue)

private:
    T& m_variable;
    T m_before;
};

/// Runs the call when the block is left, however it is left.
class Finally {
public:
    [[nodiscard]] explicit Finally(std::function<void()> call) : m_call(std::move(call)) {}
    ~Finally()
    {
        try {
            m_call();
        } catch (...) {
            // An error of the clean-up must not hide the one that is on its way to the caller.
        }
    }
    Q_DISABLE_COPY_MOVE(Finally)

private:
    std::function<void()> m_call;
};
