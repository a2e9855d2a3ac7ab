#pragma once

#include "core/Expected.h"
#include "meta/Require.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <string_view>

// Readers of the metadata service's three documents (the index, a package's version list and a
// version) and of requirement lists. A reader either yields the whole parsed entity or an error
// text; nothing of a document that fails is kept.
namespace Meta {

class Index;
class Version;
class VersionList;

// A release time as the service writes it (ISO 8601) in whole seconds since the Unix epoch; the
// second form reads the UTF-8 text of a document as it stands.
qint64 secondsSinceEpoch(const QString &isoText);
qint64 secondsSinceEpoch(std::string_view utf8);

// Only format versions 0 and 1 are understood.
Expected<void> checkFormatVersion(const QJsonObject &object, bool required);

// A missing key is an empty set. Of several records with the same uid the first is kept.
Expected<RequireSet> readRequirementList(const QJsonObject &object, const QString &key);
// Writes nothing for a null or empty set.
void writeRequirementList(QJsonObject &target, const RequireSet *requirements, const QString &key);

Expected<std::shared_ptr<Index>> parseIndexJson(const QJsonObject &object);
Expected<std::shared_ptr<VersionList>> parseVersionListJson(const QJsonObject &object);
Expected<std::shared_ptr<Version>> parseVersionEntry(const QString &uid, const QJsonObject &object);
Expected<std::shared_ptr<Version>> parseVersionJson(const QJsonObject &object);

} // namespace Meta
