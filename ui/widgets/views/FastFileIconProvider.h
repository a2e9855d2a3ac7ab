#pragma once

#include <QFileIconProvider>

// Answers with the style's generic file and folder icons instead of asking the system for each
// file's own icon, which is slow for big trees.
class FastFileIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override;
};
