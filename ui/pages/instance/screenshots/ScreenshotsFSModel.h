#pragma once

#include <QFileSystemModel>

// The screenshots folder as a file model; a drop of files that already lie in the folder is
// refused, so dragging a screenshot back onto the view cannot copy it over itself.
class ScreenshotsFSModel : public QFileSystemModel {
    Q_OBJECT

public:
    using QFileSystemModel::QFileSystemModel;

    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
};
