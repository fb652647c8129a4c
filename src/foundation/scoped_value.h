#pragma once

#include <QtGlobal>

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
