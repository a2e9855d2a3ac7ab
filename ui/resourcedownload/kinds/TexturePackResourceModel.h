#pragma once

#include "meta/Index.h"
#include "meta/VersionList.h"
#include "ui/resourcedownload/kinds/ResourcePackResourceModel.h"

#include <QList>
#include <QTimer>

namespace ResourceDownload {

// The texture packs of one platform: resource packs made for game versions up to 1.6, which
// the game's version list names. A search first waits, without blocking, for that list (at most
// the wait); without it every entry is shown.
class TexturePackResourceModel : public ResourcePackResourceModel {
    Q_OBJECT

public:
    static constexpr int defaultVersionListWaitMs = 4000;

    TexturePackResourceModel(ResourceFolderModel *baseModel, ResourceAPI &api, const QString &name,
                             const QString &cacheBase);

    ResourceAPI::SearchArgs createSearchArguments() override;
    ResourceAPI::VersionSearchArgs createVersionsArguments(const QModelIndex &index) override;
    // Starts the search once the version list is loaded or the wait is over; searches asked for
    // meanwhile are that one search.
    void search() override;

    bool isWaitingForVersionList() const { return m_waitingForVersions; }
    void setVersionListWait(int milliseconds) { m_waitTimer.setInterval(milliseconds); }
    // The game versions up to 1.6, shared by every texture-pack model once found.
    static const QList<Version> &legacyVersions();

protected:
    // The versions up to 1.6 when the list is loaded; none (logged) otherwise.
    std::optional<QList<Version>> legacyGameVersions() const;

    Meta::VersionList::Ptr m_versionList;
    Task::Ptr m_versionListLoad;

private:
    void endWait();

    bool m_waitingForVersions = false;
    QTimer m_waitTimer;
};

} // namespace ResourceDownload
