#pragma once

// Applying the current font-size settings to a list window's grid or lists. Failures go to the caller.
class IGridRefresh
{
public:
    virtual ~IGridRefresh() = default;
    virtual void GridRefresh() = 0;
};
