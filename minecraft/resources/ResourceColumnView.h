#pragma once

#include "minecraft/resources/ResourceFolderModel.h"

class QObject;

// The columns of a view over a resource folder model, as the column layout settings see them.
// The pages' tree views supply one.
class ResourceColumnView {
public:
    virtual ~ResourceColumnView() = default;

    virtual bool isColumnHidden(int column) const = 0;
    virtual void setColumnHidden(int column, bool hidden) = 0;
    virtual int columnWidth(int column) const = 0;
    virtual void setColumnWidth(int column, int width) = 0;
    virtual ResourceFolderModel::ResizeMode resizeMode(int column) const = 0;
    virtual void resizeColumnToContents(int column) = 0;
    // While blocked the header reports no changes (the layout is being applied, not changed).
    virtual void setHeaderSignalsBlocked(bool blocked) = 0;
    // Lives as long as the view: connections made for the view end with it.
    virtual QObject *context() const = 0;
};
