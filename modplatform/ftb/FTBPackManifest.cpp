/*
 * Turns the JSON objects describing FTB packs and their versions into plain records. Each reader
 * sets up a Members over one object, chains the members it wants and ends with result(). Nested
 * objects and lists go through record() and records(), which call another reader for each one, so
 * an error deep inside travels up and fails the outermost read. Records are filled in place, and
 * fields read before a failure keep their new values.
 */
#include "modplatform/ftb/FTBPackManifest.h"

#include "core/text/Json.h"
#include "minecraft/modindex/Hashing.h"
#include "net/WebUrl.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace FTB {

namespace {

// Reads members in the order asked; after the first failure the rest are skipped, so the error
// names the first key that could not be read.
class Members {
public:
    explicit Members(const QJsonObject &object) : m_object(object) {}

    Members &integer(const char *key, int &field) { return required(key, field, &Json::integerMemberOrError); }
    Members &wideInteger(const char *key, qint64 &field)
    {
        // The JSON helper delivers an int, so the value goes through a local one and is widened
        // afterwards. After a failure, field keeps what it held.
        int narrow = 0;
        required(key, narrow, &Json::integerMemberOrError);
        if (!m_failed)
            field = narrow;
        return *this;
    }
    Members &text(const char *key, QString &field) { return required(key, field, &Json::stringMemberOrError); }
    Members &boolean(const char *key, bool &field) { return required(key, field, &Json::boolMemberOrError); }

    // Missing, not a number or not whole: 0, never an error.
    Members &optionalInteger(const char *key, int &field)
    {
        // Unlike a required member, a value that cannot be read overwrites field with 0 here, so a
        // default set in the record does not survive. After an earlier failure field is left
        // alone.
        if (!m_failed)
            field = Json::integerOrError(m_object.value(QLatin1String(key))).value_or(0);
        return *this;
    }
    Members &optionalInteger(const char *key, qint64 &field)
    {
        // Calls the int overload above, picked by the type of narrow, so the rule for unreadable
        // values lives in one place.
        int narrow = 0;
        optionalInteger(key, narrow);
        if (!m_failed)
            field = narrow;
        return *this;
    }

    template <typename Record>
    Members &record(const char *key, Record &field, Expected<void> (*reader)(Record &, const QJsonObject &))
    {
        QJsonObject object;
        required(key, object, &Json::objectMemberOrError);
        // The nested reader must not run after a failure: object would still be empty, and its
        // complaint would hide the real cause.
        if (!m_failed)
            keep(reader(field, object));
        return *this;
    }

    template <typename Record>
    Members &records(const char *key, QList<Record> &list, Expected<void> (*reader)(Record &, const QJsonObject &))
    {
        QJsonArray array;
        required(key, array, &Json::arrayMemberOrError);
        // The m_failed test in the condition does two jobs: it skips the loop when the array could
        // not be read, and it stops at the first element whose reader fails. Elements before that
        // one stay in list; an empty array is fine and adds nothing.
        for (qsizetype i = 0; !m_failed && i < array.size(); ++i) {
            const auto element = Json::objectOrError(array.at(i));
            if (!element) {
                keep(Unexpected(element.error()));
                break;
            }
            // A fresh record for each element, so nothing carries over from the one before. It is
            // appended only once it was read completely.
            Record item;
            keep(reader(item, *element));
            if (!m_failed)
                list.append(item);
        }
        return *this;
    }

    Expected<void> result() const
    {
        // Changes nothing, so it can also be asked halfway through a chain, as readModpack() and
        // readManifestFile() do before using fields they have just read.
        if (m_failed)
            return Unexpected(m_error);
        return {};
    }

private:
    template <typename T>
    Members &required(const char *key, T &field,
                      Expected<T> (*reader)(const QJsonObject &, const QString &, const QString &))
    {
        // This early return is what lets a chain run on harmlessly after a failure: later calls
        // neither touch their fields nor replace the error.
        if (m_failed)
            return *this;
        auto value = reader(m_object, QLatin1String(key), QStringLiteral("__placeholder__"));
        if (value)
            field = std::move(*value);
        else
            keep(Unexpected(value.error()));
        return *this;
    }

    // Callers reach this only while m_failed is still false, so the stored error is the first one.
    // A new method must keep to that, as a later failure would overwrite m_error.
    void keep(const Expected<void> &outcome)
    {
        if (outcome)
            return;
        m_failed = true;
        m_error = outcome.error();
    }

    // A reference, not a copy: the object has to outlive the Members reading it. The readers pass
    // their own argument or a named local.
    const QJsonObject &m_object;
    bool m_failed = false;
    QString m_error;
};

QString logoNameOf(QString name)
{
    // Static, so the pattern is built once. Only ASCII letters and digits are kept: "Sky Pack: 2"
    // becomes "skypack2.png", and a name without any such character becomes just ".png".
    static const QRegularExpression notLetterOrDigit(QStringLiteral("[^A-Za-z0-9]"));
    return name.remove(notLetterOrDigit).toLower() + QStringLiteral(".png");
}

// The pack's web page among its links; a links list that is missing or of another shape
// leaves the pack without one instead of failing it.
QString websiteOf(const QJsonValue &links)
{
    // toArray() and toObject() give empty values for anything of another type, so odd entries fall
    // through the test below. The first website link with a web address wins.
    for (const QJsonValue &link : links.toArray()) {
        const QJsonObject object = link.toObject();
        const QString address = object.value(QStringLiteral("link")).toString();
        if (object.value(QStringLiteral("type")).toString() == QLatin1String("website") && WebUrl::isWeb(QUrl(address)))
            return address;
    }
    return {};
}

} // namespace

Expected<void> readPackSpecs(PackSpecs &specs, const QJsonObject &object)
{
    // The temporary Members lives until the end of the full expression, and result() returns by
    // value, so nothing refers to it afterwards.
    return Members(object)
        .integer("id", specs.id)
        .integer("minimum", specs.minimum)
        .integer("recommended", specs.recommended)
        .result();
}

Expected<void> readPackTag(PackTag &tag, const QJsonObject &object)
{
    return Members(object).integer("id", tag.id).text("name", tag.name).result();
}

Expected<void> readPackArt(PackArt &art, const QJsonObject &object)
{
    return Members(object)
        .integer("id", art.id)
        .text("url", art.url)
        .text("type", art.type)
        .integer("width", art.width)
        .integer("height", art.height)
        .boolean("compressed", art.compressed)
        .text("sha1", art.sha1)
        .optionalInteger("size", art.size)
        .wideInteger("updated", art.updated)
        .result();
}

Expected<void> readPackAuthor(PackAuthor &author, const QJsonObject &object)
{
    return Members(object)
        .integer("id", author.id)
        .text("name", author.name)
        .text("type", author.type)
        .text("website", author.website)
        .wideInteger("updated", author.updated)
        .result();
}

Expected<void> readPackVersion(PackVersion &version, const QJsonObject &object)
{
    return Members(object)
        .integer("id", version.id)
        .text("name", version.name)
        .text("type", version.type)
        .wideInteger("updated", version.updated)
        .record("specs", version.specs, &readPackSpecs)
        .result();
}

Expected<void> readModpack(Modpack &pack, const QJsonObject &object)
{
    Members members(object);
    members.integer("id", pack.id).text("name", pack.name);
    // The logo name is derived from pack.name, so the chain is interrupted here to make sure the
    // name was read. The same Members then carries on below.
    if (!members.result())
        return members.result();
    pack.logoName = logoNameOf(pack.name);
    pack.websiteUrl = websiteOf(object.value(QStringLiteral("links")));
    return members.text("synopsis", pack.synopsis)
        .text("description", pack.description)
        .text("type", pack.type)
        .boolean("featured", pack.featured)
        .integer("installs", pack.installs)
        .integer("plays", pack.plays)
        .wideInteger("updated", pack.updated)
        .optionalInteger("refreshed", pack.refreshed)
        .records("art", pack.art, &readPackArt)
        .records("authors", pack.authors, &readPackAuthor)
        .records("versions", pack.versions, &readPackVersion)
        .records("tags", pack.tags, &readPackTag)
        .result();
}

Expected<void> readManifestTarget(ManifestTarget &target, const QJsonObject &object)
{
    return Members(object)
        .integer("id", target.id)
        .text("name", target.name)
        .text("type", target.type)
        .text("version", target.version)
        .wideInteger("updated", target.updated)
        .result();
}

Expected<void> readManifestFile(ManifestFile &file, const QJsonObject &object)
{
    Members members(object);
    members.integer("id", file.id).text("type", file.type).text("path", file.path).text("name", file.name);
    members.text("version", file.version);
    // The address is read past Members because it may be missing, in which case it becomes empty
    // and the file still reads. The check keeps url untouched after an earlier failure.
    if (members.result())
        file.url = object.value(QStringLiteral("url")).toString();
    members.text("sha1", file.sha1)
        .optionalInteger("size", file.size)
        .boolean("clientonly", file.clientOnly)
        .boolean("serveronly", file.serverOnly)
        .boolean("optional", file.optional)
        .wideInteger("updated", file.updated);
    // The hash check below uses sha1, path and name, so all of them must have been read first.
    if (!members.result())
        return members.result();
    if (const auto checked = Hashing::checkHashText(QStringLiteral("sha1"), file.sha1, file.path + file.name); !checked)
        return checked;
    // Files hosted by FTB itself carry no CurseForge ids, or null in their place.
    const QJsonObject curseForge = object.value(QStringLiteral("curseforge")).toObject();
    // A second Members is needed because the ids sit in another object. When that object is empty
    // both ids become 0, which thus stands for a file without CurseForge ids.
    return Members(curseForge)
        .optionalInteger("project", file.curseForgeProject)
        .optionalInteger("file", file.curseForgeFile)
        .result();
}

Expected<void> readVersionManifest(VersionManifest &manifest, const QJsonObject &object)
{
    // One unreadable target or file fails the whole manifest: its error passes from the element's
    // reader through records() to result(). The files come last, so the other fields are already
    // filled by then.
    return Members(object)
        .integer("id", manifest.id)
        .integer("parent", manifest.parent)
        .text("name", manifest.name)
        .text("type", manifest.type)
        .integer("installs", manifest.installs)
        .integer("plays", manifest.plays)
        .wideInteger("updated", manifest.updated)
        .optionalInteger("refreshed", manifest.refreshed)
        .record("specs", manifest.specs, &readPackSpecs)
        .records("targets", manifest.targets, &readManifestTarget)
        .records("files", manifest.files, &readManifestFile)
        .result();
}

} // namespace FTB
