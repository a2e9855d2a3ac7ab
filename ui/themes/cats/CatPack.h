#pragma once

#include <QString>

// A source of the background cat behind the instance grid.
class CatPack {
public:
    virtual ~CatPack() = default;

    // The key kept in the setting "BackgroundCat".
    virtual QString id() const = 0;
    virtual QString name() const = 0;
    // The image file (or resource) to show today; empty when there is none.
    virtual QString path() const = 0;
};
