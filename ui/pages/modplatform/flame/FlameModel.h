#pragma once

#include "modplatform/ModIndex.h"
#include "modplatform/flame/FlameAPI.h"
#include "net/NetJob.h"
#include "ui/widgets/projects/ModFilterWidget.h"

#include "ui/pages/modplatform/PackListModel.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace Flame {

// The CurseForge modpacks of the page's search: pages of 25 results appended as the view
// scrolls, or the one project of a "#<digits>" term (a plain text search for the whole term when
// CurseForge has no such project), with the packs' logos fetched for the rows shown. One page is
// fetched at a time; a new search while one runs aborts it and starts once the aborted one ended.
class ListModel : public PackListModel {
    Q_OBJECT

public:
    enum class SearchState { Idle, MorePagesAvailable, RestartPending, Complete };
    static constexpr int pageSize = 25;

    explicit ListModel(QObject *parent);

    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // sortIndex: the position in the page's sort box; CurseForge's sort field is one more.
    void searchWithTerm(const QString &term, int sortIndex, std::shared_ptr<ModFilterWidget::Filter> filter,
                        bool filterChanged);
    // The running search, for a progress widget; null when none runs.
    Task::Ptr activeSearchJob() const;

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

    FlameAPI m_api;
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
