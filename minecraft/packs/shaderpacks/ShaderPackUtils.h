#pragma once

#include <QFileInfo>

class ShaderPack;

// A shader pack is a folder or archive with a "shaders" folder; nothing inside is read.
namespace ShaderPackUtils {

// The level is taken for symmetry with the other pack readers; only the layout is looked at.
bool process(ShaderPack &pack, int level = 0);
bool processZIP(ShaderPack &pack);
bool validate(const QFileInfo &file);

} // namespace ShaderPackUtils
