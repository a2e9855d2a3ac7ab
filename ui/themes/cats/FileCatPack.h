#pragma once

#include "ui/themes/cats/BasicCatPack.h"

#include <QFileInfo>

// One image file of the user's "catpacks" folder, the same on every day; its id and name are
// the file's base name.
class FileCatPack : public BasicCatPack {
public:
    explicit FileCatPack(const QFileInfo &file)
        : BasicCatPack(file.baseName()), m_path(file.absoluteFilePath())
    {
    }

    QString pathForDate(const QDate &) const override { return m_path; }

private:
    QString m_path;
};
