#pragma once

// Showing or hiding the sums row of a list window.
class IKarSumuj
{
public:
    virtual ~IKarSumuj() = default;
    virtual void KarSumuj(bool show) = 0;
};
