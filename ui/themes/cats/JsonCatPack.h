#pragma once

#include "core/Expected.h"
#include "ui/themes/cats/BasicCatPack.h"

#include <QDate>
#include <QFileInfo>
#include <QList>

#include <memory>

// A cat pack folder described by "catpack.json": a default image (or a folder of images, one a
// day or one at random) and images for ranges of days of the year.
class JsonCatPack : public BasicCatPack {
public:
    // A day of any year; a day beyond the end of a month means its last day.
    struct PartialDate {
        int month = 1; // 1..12
        int day = 1;   // 1..31
    };
    struct Variant {
        QString path; // absolute
        PartialDate startTime;
        PartialDate endTime; // inclusive
    };

    // The pack of a manifest; its id is the name of the folder holding the manifest.
    static Expected<std::unique_ptr<JsonCatPack>> fromManifest(const QFileInfo &manifest);

    // The first variant whose range covers the day, else the default: a file as given (it need
    // not exist), or an image of the default folder: the day's one in name order, or one drawn
    // at random each call when the folder is named "random".
    QString pathForDate(const QDate &date) const override;

private:
    explicit JsonCatPack(const QString &id) : BasicCatPack(id) {}

    QString m_defaultPath;
    QList<Variant> m_variants;
};
