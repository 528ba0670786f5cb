#pragma once

#include <QtGlobal>

class QWidget;

// Rebuilding one item tree of the operational panel and selecting an item in it.
class IKarRefreshTree
{
public:
    virtual ~IKarRefreshTree() = default;
    virtual void KarRefreshTree(QWidget* tree, qint32 selKvi) = 0;
};
