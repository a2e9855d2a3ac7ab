#pragma once

#include <QByteArray>
#include <QFileInfo>

class TexturePack;

// Reading of pre-1.6 texture packs ("pack.txt", "pack.png") from folders and zip archives. No
// state between calls; any thread.
namespace TexturePackUtils {

enum class ProcessingLevel : quint8 { WithImage = 0, MetadataOnly = 1 };

bool process(TexturePack &pack, ProcessingLevel level = ProcessingLevel::WithImage);
bool processFolder(TexturePack &pack, ProcessingLevel level);
bool processZIP(TexturePack &pack, ProcessingLevel level);
bool processPackPng(TexturePack &pack, const QByteArray &bytes);
// Reads "pack.png" again after the image cache evicted it.
void loadPackImage(TexturePack &pack);
// Whether the file is a texture pack with a description.
bool validate(const QFileInfo &file);

} // namespace TexturePackUtils
