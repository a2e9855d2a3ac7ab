/*
 * Declares the Modrinth version of the platform pack page. The base class drives the search, the
 * selection and the version box and calls the protected overrides; the private methods load a
 * pack's details and show them.
 */
#pragma once

#include "modplatform/modrinth/ModrinthAPI.h"
#include "ui/pages/modplatform/PlatformPackPage.h"

namespace Modrinth {
class ModpackListModel;
}

// The Modrinth modpack browser of the new-instance dialog. A "#<id>" term shows that project
// alone, selected.
class ModrinthPage : public PlatformPackPage {
    Q_OBJECT

public:
    explicit ModrinthPage(NewInstanceDialog *dialog);

    QString id() const override { return QStringLiteral("modrinth"); }
    QString displayName() const override { return tr("Modrinth"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("modrinth")); }
    QString helpPage() const override { return QStringLiteral("Modrinth-platform"); }

    void suggestCurrent() override;
    Modrinth::ModpackListModel *model() const;

protected:
    void searchStarted(const QString &term, const Task::Ptr &job) override;
    void selectionChanged(const QModelIndex &current) override;
    void versionChosen(int index) override;
    void addVersionEntries(bool justLoaded) override;

private:
    void updateUi();
    void selectSingleResult(const QString &term);
    void loadInfo(const QModelIndex &curr);
    void infoLoaded(const QModelIndex &index);

    // The constructor gives its address to the base class and the categories task calls it through
    // the page, so it must stay a member that lives as long as the page.
    ModrinthAPI m_api;
};
