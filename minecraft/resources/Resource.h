#pragma once

#include "minecraft/modindex/Packwiz.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <utility>

class BaseInstance;

enum class ResourceFileKind : quint8 {
    UNKNOWN = 0,
    ZIPFILE = 1,
    SINGLEFILE = 2,
    FOLDER = 3,
    LITEMOD = 4,
};

// Whether a resource's file and its metadata record were found.
enum class IndexState : quint8 {
    Indexed = 0,
    IndexOnly = 1, // metadata whose file has not been found
    Unindexed = 2,
    Undetermined = 3,
};

// The key by which two resources are compared; every column of a folder model has one.
enum class SortType : quint8 {
    NAME = 0,
    DATE = 1,
    VERSION = 2,
    ENABLED = 3,
    PACK_FORMAT = 4,
    PROVIDER = 5,
    SIZE = 6,
    SIDE = 7,
    MC_VERSIONS = 8,
    LOADERS = 9,
    RELEASE_TYPE = 10,
    REQUIRES = 11,
    REQUIRED_BY = 12,
    FILE_NAME = 13,
    UPDATE = 14,
};

enum class ToggleMode : quint8 { ENABLE = 0, DISABLE = 1, TOGGLE = 2 };

// The log name of a kind ("ZIPFILE", ...).
QString resourceFileKindName(ResourceFileKind kind);

// One entry of an instance's resource folder (a mod archive, a single file, a pack folder),
// described from its file name and, when the folder's index holds one, its metadata record.
// Made on a pool thread, then used on the GUI thread only; subclasses guard what their parse
// tasks fill with locks of their own.
class Resource {
    Q_DECLARE_TR_FUNCTIONS(Resource)

public:
    using Ptr = std::shared_ptr<Resource>;

    explicit Resource(const QFileInfo &fileInfo);
    virtual ~Resource() = default;

    void setFile(const QFileInfo &fileInfo);

    const QFileInfo &fileinfo() const { return m_fileInfo; }
    const QDateTime &dateTimeChanged() const { return m_changedDateTime; }
    // The file name as on disk, ".disabled" included: what models key rows by.
    const QString &internalId() const { return m_internalId; }
    // The file name without ".disabled" and without the kind's ending.
    const QString &name() const { return m_name; }
    ResourceFileKind type() const { return m_kind; }
    IndexState indexState() const { return m_indexState; }
    void setIndexState(IndexState state) { m_indexState = state; }
    const std::shared_ptr<Packwiz::V1::Mod> &metadata() const { return m_metadata; }
    bool enabled() const { return m_enabled; }
    // Untranslated; translate in the "QObject" context when shown.
    const QStringList &issues() const { return m_issues; }
    bool hasIssues() const { return !m_issues.isEmpty(); }
    bool isResolving() const { return m_resolving; }
    bool isResolved() const { return m_resolved; }
    int resolutionTicket() const { return m_resolutionTicket; }
    void setResolving(bool resolving, int ticket)
    {
        m_resolving = resolving;
        m_resolutionTicket = ticket;
    }
    void setResolved(bool resolved) { m_resolved = resolved; }
    const QString &sizeStr() const { return m_sizeText; }
    qint64 sizeInfo() const { return m_sizeInfo; }
    quint64 hardLinkCount() const { return m_hardLinkCount; }

    virtual QString displayName() const;
    virtual bool valid() const { return m_kind != ResourceFileKind::UNKNOWN; }
    virtual QString version() const;
    virtual QString homepage() const;
    // Negative, zero or positive as this sorts before, with or after other.
    virtual int compare(const Resource &other, SortType type) const;
    bool applyFilter(const QRegularExpression &filter) const;
    // Whether one of the texts a search looks at holds text, as typed (no pattern).
    bool containsText(QStringView text, Qt::CaseSensitivity sensitivity) const;
    // text as a case-insensitive search compares it: what containsFoldedText() looks for.
    static QString foldedText(QStringView text);
    // Whether one of the texts a search looks at holds a text case-insensitively, given as what
    // foldedText() made of it in UTF-8: a filter folds what was typed once, and each resource
    // answers from its own folded copy, kept since its texts last changed, with one plain byte
    // search (glibc's, several bytes a step). The copy's pairs of neighbouring bytes are kept
    // too: a copy that lacks a pair of the text cannot hold it, and is not read at all, since the
    // first keystrokes in a long list would otherwise read every description.
    virtual bool containsFoldedText(QByteArrayView folded) const;
    // The folded copy of the searched texts, each followed by a line break, and one bit for each
    // pair of neighbouring bytes in it, by a hash of the pair.
    struct SearchText {
        QByteArray folded;
        std::array<quint64, 4> pairs{};
    };
    // Makes the folded copy of the searched texts again; whatever changes one of them calls it.
    void refreshSearchText();
    // The copy as the texts give it now. A parse on a worker makes it there, from a resource of
    // its own, and the GUI thread takes it in with setSearchText(): once a model holds the
    // resource, its copy is only touched there.
    const SearchText &searchText() const { return m_searchText; }
    void setSearchText(SearchText text) { m_searchText = std::move(text); }

    QString providerName() const;
    bool updateLockFlag() const { return m_metadata && m_metadata->updateLock; }
    void setMetadata(const Packwiz::V1::Mod &metadata);
    void updateIssues(const BaseInstance *instance);

    // Renames the file to enable or disable it; false when nothing changed.
    bool applyToggle(ToggleMode mode);
    // Deletes the file (a link: the link only) and, unless kept, its metadata record. The
    // resource is no longer valid afterwards.
    bool destroy(const QDir &indexDir, bool keepMetadata = false, bool attemptTrash = true);
    // Removes the metadata record the resource holds; without one nothing is removed.
    void destroyMetadata(const QDir &indexDir);
    // Whether the entry, or a folder on its way below folder, is a symbolic link.
    bool isSymLinkUnder(const QString &folder) const;

protected:
    // Whether test passes one of the texts a search looks at: the name and the file name, and
    // what a kind of resource adds. Both ways of searching go through it, so they look at the
    // same texts.
    virtual bool anySearchText(const std::function<bool(QStringView)> &test) const;

    void parseFile();

    QFileInfo m_fileInfo;
    QDateTime m_changedDateTime;
    QString m_internalId;
    QString m_name;
    ResourceFileKind m_kind = ResourceFileKind::UNKNOWN;
    IndexState m_indexState = IndexState::Undetermined;
    std::shared_ptr<Packwiz::V1::Mod> m_metadata;
    bool m_enabled = true;
    QStringList m_issues;
    bool m_resolving = false;
    bool m_resolved = false;
    int m_resolutionTicket = 0;
    QString m_sizeText;
    qint64 m_sizeInfo = 0;
    quint64 m_hardLinkCount = 0;
    SearchText m_searchText;
};
