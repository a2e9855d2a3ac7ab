#pragma once

#include <QByteArray>

#include <memory>

namespace Meta {

class Version;

// Reads a version document of the metadata service (a version's entry with its version file)
// straight from its bytes, with no JSON document in between. It takes only a document the
// JSON document readers read without an error, a problem or a log line, and gives it the
// same records they give; any other document yields null, and those readers then read it and
// say what is wrong.
std::shared_ptr<Version> readVersionOnDemand(const QByteArray &bytes);

} // namespace Meta
