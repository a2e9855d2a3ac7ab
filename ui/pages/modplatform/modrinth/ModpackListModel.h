#pragma once

#include "modplatform/ModIndex.h"
#include "modplatform/modrinth/ModrinthAPI.h"
#include "net/NetJob.h"
#include "ui/widgets/projects/ModFilterWidget.h"

#include "ui/pages/modplatform/PackListModel.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class BasePage;
namespace Modrinth {

// The Modrinth modpacks of the page's search: pages of 25 results appended as the view scrolls,
// or the one project of a "#<id>" term (a plain text search for the whole term when Modrinth
// has no such project), with the packs' logos fetched for the rows shown. A new search while
// one runs aborts it and starts once the aborted one has ended.
class ModpackListModel : public PackListModel {
    Q_OBJECT

public:
    enum class SearchState { Idle, MorePagesAvailable, RestartPending, Complete };
    static constexpr int pageSize = 25;

    // ownerPage: the page that shows the list, not owned; its name goes into messages.
    ModpackListModel(BasePage *ownerPage, QObject *parent);

    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // sortIndex: the position in the page's sort box; an unknown one searches nothing.
    void searchWithTerm(const QString &term, int sortIndex, std::shared_ptr<ModFilterWidget::Filter> filter,
                        bool filterChanged);
    // The running search, for a progress widget; null when none runs.
    Task::Ptr activeSearchJob() const;

    SearchState searchState() const { return m_searchState; }
    // The sort keys in the order of the page's sort box.
    static QStringList sortKeys();

signals:
    // A search failed in a way the user should learn of; the text is plain.
    void searchFailedMessage(const QString &message);

public slots:
    void searchRequestFinished(QList<ModPlatform::IndexedPack::Ptr> &newList);
    void searchRequestFailed(const QString &reason, int networkErrorCode);
    void searchRequestForOneSucceeded(const ModPlatform::IndexedPack::Ptr &pack);
    void performPaginatedSearch();

private:
    void startLookup(const QString &projectId);
    void startPageSearch();
    void resetRows();

    BasePage *m_ownerPage; // not owned
    ModrinthAPI m_api;
    QString m_currentSearchTerm;
    QString m_currentSort;
    std::shared_ptr<ModFilterWidget::Filter> m_filter;
    int m_nextSearchOffset = 0;
    SearchState m_searchState = SearchState::Idle;
    // The search after an aborted one or a lookup that found nothing takes the term as text.
    bool m_plainTextOnly = false;
    NetJob::Ptr m_searchJob;
    // Tells the handlers of the current job from those of jobs replaced since.
    quint64 m_searchSerial = 0;
};

} // namespace Modrinth
