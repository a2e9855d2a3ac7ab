#pragma once

#include "net/NetJob.h"
#include "net/ReplyReading.h"
#include "ui/pages/modplatform/PackRowsModel.h"
#include "ui/pages/modplatform/PackSearchJob.h"
#include "ui/pages/modplatform/technic/TechnicModpack.h"

#include <QString>

namespace Technic {

// The Technic packs of the page's search: the trending packs for an empty term, the packs
// matching a term, or the one pack named by "#<slug>" or by its address on the platform. A new
// term while a search runs aborts it; the new search starts once the aborted one has ended.
class ListModel : public PackRowsModel<Modpack> {
    Q_OBJECT

public:
    enum class SearchResultKind { List, Single };

    explicit ListModel(QObject *parent);
    ~ListModel() override;

    // True when the rows are to be replaced: the term is not that of the last search.
    bool searchWithTerm(const QString &term);
    // The running search, for a progress widget; null when none runs.
    Task::Ptr activeSearchJob() const;

    // The address a term asks, and what kind of reply it gets; the cid parameter is added when
    // a client id is set. Empty for a "#" term or pack address whose slug names no pack.
    static QUrl searchUrl(const QString &term, SearchResultKind &kind);

signals:
    // A search failed, or its reply could not be used; the text is plain.
    void searchFailedMessage(const QString &message);

protected:
    QString packLogoName(const Modpack &pack) const override { return pack.logoName; }
    QString packLogoUrl(const Modpack &pack) const override { return pack.logoUrl; }

private:
    void performSearch();
    // Given what a worker read of the reply: the packs, or the message saying why there are none.
    void searchRequestFinished(const Expected<QList<Modpack>> &packs);
    void searchRequestFailed(const QString &reason);

    QString m_currentSearchTerm;
    bool m_resetRequested = false;
    SearchResultKind m_kind = SearchResultKind::List;
    PackSearchJob m_search;
};

} // namespace Technic
