#pragma once

#include "modplatform/flame/FlameAPI.h"
#include "ui/pages/modplatform/PlatformPackPage.h"

namespace Flame {
class ListModel;
}

// The CurseForge modpack browser of the new-instance dialog. A version whose author keeps its
// file from other programs is listed but not offered. The dialog lists the page only when a
// CurseForge API key is set.
class FlamePage : public PlatformPackPage {
    Q_OBJECT

public:
    explicit FlamePage(NewInstanceDialog *dialog);

    QString id() const override { return QStringLiteral("flame"); }
    QString displayName() const override { return QStringLiteral("CurseForge"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("flame")); }
    QString helpPage() const override { return QStringLiteral("Flame-platform"); }
    void retranslate() override;

    void suggestCurrent() override;
    Flame::ListModel *model() const;

protected:
    void selectionChanged(const QModelIndex &current) override;
    void versionChosen(int index) override;
    void addVersionEntries(bool justLoaded) override;

private:
    void loadInfo();
    void updateUi();

    FlameAPI m_api;
    QLabel *m_noteLabel = nullptr;
};
