#pragma once

#include "minecraft/packs/PackFormat.h"

#include <QByteArray>
#include <QFileInfo>
#include <QJsonValue>

class DataPack;

// Reading of data packs and resource packs ("pack.mcmeta", "pack.png") from folders and zip
// archives into their fields. No state between calls; any thread.
namespace DataPackUtils {

enum class ProcessingLevel : quint8 { WithImage = 0, MetadataOnly = 1 };

bool process(DataPack &pack, ProcessingLevel level = ProcessingLevel::WithImage);
bool processFolder(DataPack &pack, ProcessingLevel level);
bool processZIP(DataPack &pack, ProcessingLevel level);
// The descriptor's bytes; false when they are no JSON or hold no "pack" object.
bool processMcmeta(DataPack &pack, const QByteArray &bytes);
// A number n as (n, 0), an array as [major, minor]; anything else (0, 0).
PackFormat readPackFormat(const QJsonValue &value);
bool processPackPng(DataPack &pack, const QByteArray &bytes);
// Reads "pack.png" again after the image cache evicted it.
void loadPackImage(DataPack &pack);
// Whether the file is a data pack that names its format.
bool validate(const QFileInfo &file);

} // namespace DataPackUtils

namespace ResourcePackUtils {
// Whether the file is a resource pack that names its format.
bool validate(const QFileInfo &file);
} // namespace ResourcePackUtils
