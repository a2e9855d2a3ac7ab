#pragma once

#include "modplatform/ModIndex.h"
#include "modplatform/flame/FlameAPI.h"
#include "net/NetJob.h"
#include "ui/widgets/ModFilterWidget.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class PackLogoCache;

namespace Flame {

// The CurseForge modpacks of the page's search: pages of 25 results appended as the view
// scrolls, or the one project of a "#<digits>" term (a plain text search for the whole term when
// CurseForge has no such project), with the packs' logos fetched for the rows shown. One page is
// fetched at a time; a new search while one runs aborts it and starts once the aborted one ended.
class ListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum class SearchState { Idle, MorePagesAvailable, RestartPending, Complete };
    static constexpr int pageSize = 25;

    explicit ListModel(QObject *parent);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Stores a record the page completed (Qt::UserRole form) in its row; false when the row is
    // gone. No change is signalled.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // sortIndex: the position in the page's sort box; CurseForge's sort field is one more.
    void searchWithTerm(const QString &term, int sortIndex, std::shared_ptr<ModFilterWidget::Filter> filter,
                        bool filterChanged);
    // The running search, for a progress widget; null when none runs.
    Task::Ptr activeSearchJob() const;
    void getLogo(const QString &logo, const QString &logoUrl,
                 const std::function<void(const QString &)> &callback);

    SearchState searchState() const { return m_searchState; }

signals:
    // A search failed in a way the user should learn of; the text is plain.
    void searchFailedMessage(const QString &message);

public slots:
    void performPaginatedSearch();
    void searchRequestFinished(QList<ModPlatform::IndexedPack::Ptr> &newList);
    void searchRequestFailed(const QString &reason, int networkErrorCode);
    void searchRequestForOneSucceeded(const ModPlatform::IndexedPack::Ptr &pack);

private:
    void startLookup(const QString &projectId);
    void startPageSearch();
    void resetRows();
    void logoLoaded(const QString &logo);

    FlameAPI m_api;
    PackLogoCache *m_logos; // our child
    QList<ModPlatform::IndexedPack::Ptr> m_modpacks;
    QString m_currentSearchTerm;
    int m_currentSort = 0;
    std::shared_ptr<ModFilterWidget::Filter> m_filter;
    int m_nextSearchOffset = 0;
    SearchState m_searchState = SearchState::Idle;
    // The search after an aborted one or a lookup that found nothing takes the term as text.
    bool m_plainTextOnly = false;
    NetJob::Ptr m_searchJob;
    // Tells the handlers of the current job from those of jobs replaced since.
    quint64 m_searchSerial = 0;
};

} // namespace Flame
