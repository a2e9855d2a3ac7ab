#pragma once

#include "minecraft/modindex/ModIndex.h"
#include "modplatform/ResourceAPI.h"
#include "net/NetJob.h"
#include "ui/pages/modplatform/PackListModel.h"
#include "ui/pages/modplatform/PackSearchJob.h"
#include "ui/widgets/projects/ModFilterWidget.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

// The modpacks a platform's search finds, for a browser page: pages of 25 results appended as
// the view scrolls, or the one project a "#<id>" term names (a plain text search for the whole
// term when the platform has no such project). One page is fetched at a time; a new search
// while one runs aborts it and starts once the aborted one has ended. Only the reply of the
// latest job counts, and none reaches the model once it is gone: it aborts its search then.
class PackSearchModel : public PackListModel {
    Q_OBJECT

public:
    enum class SearchState { Idle, MorePagesAvailable, RestartPending, Complete };
    static constexpr int pageSize = 25;

    ~PackSearchModel() override;

    // Searches with the sort at sortIndex of the page's sort box, unless the term, the sort and
    // the filter are those of the last search.
    virtual void searchWithTerm(const QString &term, int sortIndex, std::shared_ptr<ModFilterWidget::Filter> filter,
                                bool filterChanged) = 0;

    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // The running search, for a progress widget; null when none runs.
    Task::Ptr activeSearchJob() const;
    SearchState searchState() const { return m_searchState; }

signals:
    // A search failed in a way the user should learn of; the text is plain.
    void searchFailedMessage(const QString &message);

protected:
    // api: the platform's; cacheBase and platform: as for the list's logos.
    PackSearchModel(std::unique_ptr<ResourceAPI> api, const QString &cacheBase, const QString &platform,
                    QObject *parent);

    // Searches for the term from offset 0, unless the term, the sort and the filter are those
    // of the last search.
    void search(const QString &term, bool sortChanged, std::shared_ptr<ModFilterWidget::Filter> filter,
                bool filterChanged);

    // The project a "#" term names; empty when the term is searched as text.
    virtual QString projectIdOf(const QString &term) const = 0;
    // The order the platform is asked to sort the results in.
    virtual ResourceAPI::SortOrder sortOrder() const = 0;
    // What the user learns of a failed search: status is the HTTP status, -1 when no usable
    // reply came. Empty: nothing.
    virtual QString failureMessage(const QString &reason, int status) const;

private:
    void performPaginatedSearch();
    void startLookup(const QString &projectId);
    void startPageSearch();
    void resetRows();
    // Whether a handler of the search numbered serial may touch the model.
    static bool isCurrent(const QPointer<PackSearchModel> &self, quint64 serial);

    void pageReceived(const QList<ModPlatform::IndexedPack::Ptr> &packs);
    void projectReceived(const ModPlatform::IndexedPack::Ptr &pack);
    // status: the HTTP status; -1 for none (no reply), 0 for an end that says nothing to the
    // user (an abort, a lookup that found no project).
    void searchFailed(const QString &reason, int status);

    std::unique_ptr<ResourceAPI> m_api;
    QString m_currentSearchTerm;
    std::shared_ptr<ModFilterWidget::Filter> m_filter;
    int m_nextSearchOffset = 0;
    SearchState m_searchState = SearchState::Idle;
    // The search after an aborted one or a lookup that found nothing takes the term as text.
    bool m_plainTextOnly = false;
    PackSearchJob m_search;
};
