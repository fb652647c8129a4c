#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

/// The base of all our exceptions. Its message is written for the user.
class EError : public std::exception {
public:
    explicit EError(const QString& message) : m_message(message.toUtf8()) {}

    QString Message() const { return QString::fromUtf8(m_message); }
    const char* what() const noexcept override { return m_message.constData(); }

private:
    QByteArray m_message;
};

/// A routine was given arguments that it cannot work with.
class EVtFunctionError : public EError {
public:
    using EError::EError;
};

/// Ends an operation whose reason the user already knows; no further message is shown for it.
class EAbort : public EError {
public:
    EAbort() : EError("Operation aborted") {}
};

inline QString ErrorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}
