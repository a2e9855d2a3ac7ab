#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>

class ModFolderModel;

// The mod descriptors and logo the mods benches put into their jars (ModsBench.cpp).
namespace ModJarSamples {

// The descriptor of mod i of count: its path in the jar and its content, of one of the four
// common kinds in turn, each requiring another of the mods.
QPair<QString, QByteArray> descriptor(int i, int count);
// A 128 x 128 PNG logo of coloured noise; its path is the one the descriptor names.
QByteArray logo();
QString logoPath(int i, const QString &descriptorPath);
// Lists the model's folder and waits until every jar is read and the relations are built.
void loadAll(ModFolderModel &model);

} // namespace ModJarSamples
