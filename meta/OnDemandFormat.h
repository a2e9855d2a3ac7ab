#pragma once

#include <QByteArray>

#include <memory>

// Readers of the index and of a version list that build the records straight from the bytes of
// a document, with no JSON document in between: a version list holds thousands of versions, and
// a whole QJsonDocument of it costs more than the records. They take only a document that
// stands as the format wants it (well-formed, of the right kind, no key given twice) and
// otherwise return null: the readers of JsonFormat.h then read it and say what is wrong, with
// the same records for every document both take.
namespace Meta {

class Index;
class VersionList;

std::shared_ptr<Index> readIndexOnDemand(const QByteArray &bytes);
std::shared_ptr<VersionList> readVersionListOnDemand(const QByteArray &bytes);

} // namespace Meta
