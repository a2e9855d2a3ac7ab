#pragma once

#include <QHash>
#include <QImage>
#include <QString>

class SkinModel;

// What the skin preview asks its owner: the skin to show and the cape textures by id.
class SkinProvider {
public:
    virtual ~SkinProvider() = default;

    // The selected skin when it has a usable image; null otherwise.
    virtual SkinModel *selectedSkin() = 0;
    virtual QHash<QString, QImage> capeImages() = 0;
};
