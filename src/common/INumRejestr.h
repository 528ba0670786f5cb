#pragma once

#include <QtGlobal>

// The register a window edits (the register parameters dialog): set before RejestrChange.
class INumRejestr
{
public:
    virtual ~INumRejestr() = default;
    virtual qint32 NumRejestr() const = 0;
    virtual void SetNumRejestr(qint32 indrkv) = 0;
};
