#pragma once

#include "meta/Require.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

// Documents of the metadata service, as the tests serve them or put them in the mirror.
namespace MetaDocuments {

QByteArray bytes(const QJsonObject &document);
// Lower-case hexadecimal, as the service announces it.
QString sha256(const QByteArray &bytes);
// Seconds since the epoch as the service writes release times.
QString isoTime(qint64 seconds);

QJsonObject package(const QString &uid, const QString &name, const QString &sha256 = {});
QJsonObject index(const QList<QJsonObject> &packages, const QJsonValue &formatVersion = 1);

// Every record of a parsed set as one text, to compare two parses by.
QString requirementsText(const Meta::RequireSet &requirements);
QJsonObject requirement(const QString &uid, const QString &equals = {}, const QString &suggests = {});
QJsonObject versionEntry(const QString &version, qint64 releaseSeconds, const QString &type = QStringLiteral("release"),
                         const QString &sha256 = {}, const QJsonArray &requirements = {});
QJsonObject versionList(const QString &uid, const QString &name, const QList<QJsonObject> &entries,
                        const QJsonValue &formatVersion = 1);
QJsonObject versionDocument(const QString &uid, const QString &version, const QString &name, qint64 releaseSeconds,
                            const QJsonValue &formatVersion = 1);

// One version of a package in a tree: its release time in seconds, requirements, type, and the
// flags its list entry carries.
struct TreeVersion {
    QString version;
    qint64 seconds = 0;
    QJsonArray requirements;
    bool isVolatile = false;
    QString type = QStringLiteral("release");
    bool recommended = false;
    QString documentName; // the version document's name; empty: the package's name
};

struct TreePackage {
    QString uid;
    QString name;
    QList<TreeVersion> versions;
};

// A consistent tree of the packages, keyed by mirror file name: "index.json", each package's
// "<uid>/index.json" and its version documents, each with its right SHA-256 in its parent.
QMap<QString, QByteArray> tree(const QList<TreePackage> &packages);

// A consistent tree, keyed by mirror file name: "index.json" listing the packages
// "net.minecraft" (versions "1.20.1" at 2000 and "1.20.2" at 3000 seconds), "org.lwjgl3"
// ("3.3.1" at 1000) and "net.fabricmc.fabric-loader" ("0.15.0" at 2500, requiring
// net.minecraft), each list and version document with its right SHA-256 in its parent. Version
// documents are named "<uid> <version>".
QMap<QString, QByteArray> standardTree();

// Rebuilds the SHA-256 values of the tree after a test changed a version document or a list,
// so only the change the test means to make stands out.
void reseal(QMap<QString, QByteArray> &tree);

} // namespace MetaDocuments
