#pragma once

#include "ui/pages/instance/resources/ExternalPackPage.h"

#include <QCoreApplication>

class DataPackFolderModel;

// The data packs of one folder: the instance-wide one (inside GlobalDataPackPage) or a world's own.
class DataPackPage : public ExternalPackPage {
    Q_OBJECT

public:
    // instance: not owned, may be null; model: not owned, its owner may drop it (the page then
    // shows nothing).
    DataPackPage(BaseInstance *instance, DataPackFolderModel *model, QWidget *parent = nullptr);

    QString id() const override { return QStringLiteral("datapacks"); }
    QString displayName() const override { return QCoreApplication::translate("QObject", "Data Packs"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("datapacks")); }
    QString helpPage() const override { return QStringLiteral("Data-packs"); }
    bool shouldDisplay() const override { return true; }

public slots:
    void updateFrame(const QModelIndex &current, const QModelIndex &previous) override;
    void downloadDataPacks();
    void downloadDialogFinished(int result);
    void updateDataPacks();
    void deleteDataPackMetadata();
    void changeDataPackVersion();

protected:
    Texts packTexts() const override;
};
