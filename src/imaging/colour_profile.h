#pragma once

#include <QByteArray>

// A colour profile that came with a picture, kept as its raw bytes.

class TPVICC {
public:
    const QByteArray& Raw() const { return raw_; }
    void SetRaw(const QByteArray& raw) { raw_ = raw; }
    bool IsEmpty() const { return raw_.isEmpty(); }
    void Clear() { raw_.clear(); }

private:
    QByteArray raw_;
};
