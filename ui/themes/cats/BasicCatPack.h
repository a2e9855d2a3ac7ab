#pragma once

#include "ui/themes/cats/CatPack.h"

#include <QDate>

// A built-in cat: the resource ":/backgrounds/<id>", dressed for Christmas, Halloween and the
// birthday season around the first of November.
class BasicCatPack : public CatPack {
public:
    BasicCatPack(const QString &id, const QString &name);
    explicit BasicCatPack(const QString &idAndName) : BasicCatPack(idAndName, idAndName) {}

    QString id() const override { return m_id; }
    QString name() const override { return m_name; }
    // The image of the current day: the date is taken anew on every call, so a running view
    // shows the new day's image the next time it asks.
    QString path() const final { return pathForDate(QDate::currentDate()); }
    // The image of the given day.
    virtual QString pathForDate(const QDate &date) const;

protected:
    void setName(const QString &name) { m_name = name; }

private:
    QString m_id;
    QString m_name;
};
