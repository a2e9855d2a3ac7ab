/*
 * Searches the Technic platform and fills the list with the packs found. searchWithTerm() stores
 * the term, performSearch() builds the address and starts a download whose reply is parsed on a
 * worker, and searchRequestFinished() or searchRequestFailed() takes the result back into the
 * model. One search runs at a time: a new term aborts the running job, and m_resetRequested makes
 * the end of that job start the next search. m_kind, set along with the address, tells the parser
 * which of two reply formats to expect.
 */
#include "ui/pages/modplatform/technic/ListModel.h"

#include "core/AppServices.h"
#include "core/settings/SettingsObject.h"
#include "core/text/Json.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>

namespace Technic {

namespace {

// Escapes separators as well, so a term cannot add parameters of its own to a query: "a b&c"
// becomes "a%20b%26c". The result is pure ASCII, so Latin-1 loses nothing.
QString technicEncoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The slug, "." and the suffix of the logo file's name; "null" when there is no logo.
void setTechnicLogo(Modpack &pack, const QString &logoUrl)
{
    // The slug must be set in the pack before this call, as the logo name is built from it.
    if (logoUrl == QLatin1String("null")) {
        pack.logoUrl = pack.logoName = QStringLiteral("null");
        return;
    }
    pack.logoUrl = logoUrl;
    // fileName() leaves out a query after the path: for slug "tekkit" and a file "a.png" the logo
    // name is "tekkit.png".
    const QString file = QUrl(logoUrl).fileName(QUrl::FullyDecoded);
    pack.logoName = pack.slug + QLatin1Char('.') + QFileInfo(file).suffix();
}

// In this format "name" holds the slug and "displayName" the title, unlike in a list, where "name"
// is the title. A reply with an "error" member gives an empty list and not a failure, so the user
// sees no packs and no message.
Expected<QList<Modpack>> readTechnicSingle(const QJsonObject &object)
{
    if (object.contains(QStringLiteral("error")))
        return QList<Modpack>{};
    Modpack pack;
    const auto name = Json::stringMemberOrError(object, QStringLiteral("displayName"));
    if (!name)
        return Unexpected(name.error());
    const auto slug = Json::stringMemberOrError(object, QStringLiteral("name"));
    if (!slug)
        return Unexpected(slug.error());
    pack.name = *name;
    pack.slug = *slug;
    QString logoUrl = QStringLiteral("null");
    // An absent icon is fine, but an icon without a readable address fails the whole reply.
    if (object.contains(QStringLiteral("icon"))) {
        const auto icon = Json::objectMemberOrError(object, QStringLiteral("icon"));
        if (!icon)
            return Unexpected(icon.error());
        const auto url = Json::stringMemberOrError(*icon, QStringLiteral("url"));
        if (!url)
            return Unexpected(url.error());
        logoUrl = *url;
    }
    setTechnicLogo(pack, logoUrl);
    pack.broken = false;
    return QList<Modpack>{pack};
}

Expected<QList<Modpack>> readTechnicList(const QJsonObject &object)
{
    const auto entries = Json::arrayMemberOrError(object, QStringLiteral("modpacks"));
    if (!entries)
        return Unexpected(entries.error());
    QList<Modpack> packs;
    // One entry without a readable name or slug fails the whole list. An icon that is absent or no
    // string merely leaves that pack without a logo.
    for (const QJsonValue &value : *entries) {
        const auto entry = Json::objectOrError(value);
        if (!entry)
            return Unexpected(entry.error());
        const auto name = Json::stringMemberOrError(*entry, QStringLiteral("name"));
        if (!name)
            return Unexpected(name.error());
        const auto slug = Json::stringMemberOrError(*entry, QStringLiteral("slug"));
        if (!slug)
            return Unexpected(slug.error());
        // The plain game is no pack to install.
        if (*slug == QLatin1String("vanilla"))
            continue;
        Modpack pack;
        pack.name = *name;
        pack.slug = *slug;
        const QJsonValue icon = entry->value(QStringLiteral("iconUrl"));
        setTechnicLogo(pack, icon.isString() ? icon.toString() : QStringLiteral("null"));
        pack.broken = false;
        packs.append(pack);
    }
    return packs;
}

// A page of search results or one pack's record: kilobytes.
constexpr qint64 searchSizeCap = 8 * 1024 * 1024;

// The packs of a search reply, or the message telling the user why there are none. Runs on a
// worker.
Expected<QList<Modpack>> readSearchReply(const QByteArray &bytes, ListModel::SearchResultKind kind)
{
    const auto document = Json::parseDocumentOrError(bytes, QStringLiteral("Document"));
    // A parse error is carried over into the second result, so that the one check below covers
    // both steps.
    const auto object = document ? Json::documentObjectOrError(*document, QStringLiteral("Document"))
                                 : Expected<QJsonObject>(Unexpected(document.error()));
    if (!object) {
        qWarning().noquote() << "Error while parsing JSON response from Technic:" << object.error();
        qWarning() << bytes;
        return Unexpected(
            ListModel::tr("The Technic platform sent a list that cannot be read: %1").arg(object.error()));
    }
    auto packs =
        kind == ListModel::SearchResultKind::Single ? readTechnicSingle(*object) : readTechnicList(*object);
    if (!packs) {
        qCritical().noquote() << "Couldn't parse technic search results:" << packs.error();
        return Unexpected(
            ListModel::tr("The Technic platform sent a list that cannot be used: %1").arg(packs.error()));
    }
    return packs;
}

} // namespace

ListModel::ListModel(QObject *parent)
    : PackRowsModel(QStringLiteral("TechnicPacks"), QStringLiteral("Technic"), parent)
{
}

ListModel::~ListModel() = default;

Task::Ptr ListModel::activeSearchJob() const
{
    return m_search.active();
}

bool ListModel::searchWithTerm(const QString &term)
{
    // QString treats null and empty as equal, so nullness is compared too: an empty term after a
    // null one still starts a search, the one for trending packs. False tells the caller that
    // nothing was started.
    if (term == m_currentSearchTerm && term.isNull() == m_currentSearchTerm.isNull())
        return false;
    // Stored before the abort, because the restarted search reads its term from here.
    m_currentSearchTerm = term;
    if (m_search.isRunning()) {
        // The aborted job's end starts the new search; set first, as the abort may end it at once.
        m_resetRequested = true;
        m_search.abort();
        return true;
    }
    clearPacks();
    m_resetRequested = false;
    performSearch();
    return true;
}

// Builds the request address and sets kind to match. An empty term asks for the trending packs and
// "sky block" for a text search, both as List; "#tekkit" or the pasted API address of a pack asks
// for that pack alone, as Single. An empty QUrl means that the term names no usable pack.
QUrl ListModel::searchUrl(const QString &term, SearchResultKind &kind)
{
    const PlatformServices platforms = AppServices::platformServicesInUse();
    const QString base = platforms.technicApiBase;
    const QString build = technicEncoded(BuildInfo::current().technicApiBuild);
    const QString packPrefix = base + QStringLiteral("modpack/");
    const QString httpsScheme = QStringLiteral("https://");
    // Lets a pasted http address match a platform base that uses https. It stays empty for any
    // other base, and the check for that below is needed because every term starts with an empty
    // string.
    const QString httpPrefix =
        packPrefix.startsWith(httpsScheme) ? QStringLiteral("http://") + packPrefix.mid(httpsScheme.size()) : QString();

    QString slug;
    bool single = true;
    if (term.isEmpty()) {
        single = false;
    } else if (!httpPrefix.isEmpty() && term.startsWith(httpPrefix)) {
        slug = term.mid(httpPrefix.size());
    } else if (term.startsWith(packPrefix)) {
        slug = term.mid(packPrefix.size());
    } else if (term.startsWith(QLatin1Char('#'))) {
        slug = term.mid(1);
    } else {
        single = false;
    }

    QString address;
    if (!single) {
        kind = SearchResultKind::List;
        address = term.isEmpty() ? QStringLiteral("%1trending?build=%2").arg(base, build)
                                 : QStringLiteral("%1search?build=%2&q=%3").arg(base, build, technicEncoded(term));
    } else {
        kind = SearchResultKind::Single;
        // A pasted address may carry its own query or a trailing "/": the slug is what names the pack,
        // and it stays one path segment of the platform's address.
        const qsizetype end = slug.indexOf(QRegularExpression(QStringLiteral("[/?#\\\\]")));
        // Cuts "tekkit/about?x=1" down to "tekkit".
        if (end >= 0)
            slug.truncate(end);
        // The network layer would resolve these against the platform's address.
        if (slug.isEmpty() || slug == QLatin1String(".") || slug == QLatin1String(".."))
            return {};
        // The arg() call with several arguments fills all places in one pass, so a "%20" in the
        // encoded slug is not taken for a place marker, as could happen with chained calls.
        address = QStringLiteral("%1%2?build=%3").arg(packPrefix, technicEncoded(slug), build);
    }
    // Without services or a stored id the parameter is left out. Appending with "&" works because
    // each address above already has a query.
    SettingsObject *settings = AppServices::instance() ? AppServices::instance()->globalSettings() : nullptr;
    const QString clientId = settings ? settings->value(QStringLiteral("TechnicClientID")).toString() : QString();
    if (!clientId.isEmpty())
        address += QStringLiteral("&cid=") + technicEncoded(clientId);
    return QUrl(address, QUrl::TolerantMode);
}

void ListModel::performSearch()
{
    if (m_search.isRunning())
        return;
    AppServices *services = AppServices::instance();
    const QUrl url = searchUrl(m_currentSearchTerm, m_kind);
    // The handlers below compare this serial with the current one, so a late signal from an
    // earlier job changes nothing.
    const quint64 serial = m_search.renew();
    // A term that names no pack asks nothing; the list stays empty.
    if (url.isEmpty())
        return;
    NetJob::Ptr job(new NetJob(QStringLiteral("Technic::Search"), services ? services->network() : nullptr));
    // The kind is copied into the reader, which runs on a worker while m_kind may already belong
    // to a later search.
    auto [request, reading] = Net::makeReadingDownload<QList<Modpack>>(
        url, Net::Request::ApiHeaders, [kind = m_kind](const QByteArray &bytes, const std::atomic_bool &) {
            return readSearchReply(bytes, kind);
        });
    request->setSizeCap(searchSizeCap);
    job->addRequest(request);
    m_search.hold(job);
    connect(job.get(), &Task::succeeded, this, [this, serial, reading = reading] {
        if (m_search.isCurrent(serial))
            searchRequestFinished(reading->value);
    });
    connect(job.get(), &Task::failed, this, [this, serial](const QString &reason) {
        if (m_search.isCurrent(serial))
            searchRequestFailed(reason);
    });
    // An abort takes the failure path with an empty reason: that shows no message but still starts
    // a search that is waiting.
    connect(job.get(), &Task::aborted, this, [this, serial] {
        if (m_search.isCurrent(serial))
            searchRequestFailed(QString());
    });
    job->start();
}

void ListModel::searchRequestFinished(const Expected<QList<Modpack>> &packs)
{
    m_search.release();
    // The download itself succeeded here; the error is that of a reply which could not be read or
    // used.
    if (!packs) {
        emit searchFailedMessage(packs.error());
        return;
    }
    m_resetRequested = false;
    appendPacks(*packs);
}

// reason: empty for an abort, which the user asked for.
void ListModel::searchRequestFailed(const QString &reason)
{
    // Released before the restart, since performSearch() returns at once while a search still
    // counts as running.
    m_search.release();
    if (m_resetRequested) {
        // Once only: should the new search fail as well, it ends there instead of starting over.
        m_resetRequested = false;
        // The rows of the old term are dropped only now, when the aborted job has ended.
        clearPacks();
        performSearch();
        return;
    }
    if (!reason.isEmpty()) {
        qDebug().noquote() << "Technic search failed:" << reason;
        emit searchFailedMessage(tr("Could not load modpacks: %1").arg(reason));
    }
}

} // namespace Technic
