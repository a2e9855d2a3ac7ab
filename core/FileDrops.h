#pragma once

#include <QStringList>

#include <optional>

class QMimeData;

// Models that take files dropped from outside copy them in; the rules of what such a drop
// brings are the same for all of them.
namespace FileDrops {

// The local files a copy drop of addresses brings (other addresses are left out); an empty
// list for a drop that only asks whether it would be taken; none when the drop is not one to
// take: no data, another action than a copy, or no addresses.
std::optional<QStringList> localFiles(const QMimeData *data, Qt::DropAction action);

} // namespace FileDrops
