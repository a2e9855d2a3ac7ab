#pragma once

#include "minecraft/modindex/Packwiz.h"
#include "minecraft/resources/ResourceFolderModel.h"
#include "ui/pages/instance/resources/ExternalResourcesPage.h"
#include "ui/widgets/views/ModListView.h"

#include <QItemSelectionModel>
#include <QPixmap>
#include <QSignalSpy>
#include <QUrl>

#include <memory>

// Scripted answers for a resource page's questions, boxes, pickers and openers, with a record of
// what the page asked. Lives longer than the page it scripts.
struct ScriptedResourcePrompts {
    QList<SettingsPrompts::Box> asked;
    QList<SettingsPrompts::Box> informed;
    QList<QStringList> pickerCalls; // context, caption, filter, start
    QList<QUrl> openedUrls;
    QStringList openedFolders;
    QList<Task *> ranTasks;
    QMessageBox::StandardButton answer = QMessageBox::No;
    QStringList pickedFiles;

    ExternalResourcesPage::Prompts prompts()
    {
        ExternalResourcesPage::Prompts p;
        p.ask = [this](QWidget *, const SettingsPrompts::Box &box) {
            asked.append(box);
            return box.buttons.testFlag(answer) ? answer : QMessageBox::Ok;
        };
        p.inform = [this](QWidget *, const SettingsPrompts::Box &box) { informed.append(box); };
        p.pickFiles = [this](const QString &context, const QString &caption, const QString &filter,
                             const QString &start, QWidget *, bool) {
            pickerCalls.append({context, caption, filter, start});
            return pickedFiles;
        };
        p.runTask = [this](Task *task, QWidget *) { ranTasks.append(task); };
        p.openFolder = [this](const QString &folder) { openedFolders.append(folder); };
        p.openUrl = [this](const QUrl &url) { openedUrls.append(url); };
        return p;
    }
};

namespace ResourcePageTesting {

// A folder model whose rows carry one red icon in front of their names.
class IconFolderModel : public ResourceFolderModel {
public:
    using ResourceFolderModel::ResourceFolderModel;

    QList<RowIcon> rowDecorations(int) const override
    {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        return {{QIcon(pixmap), QSize(16, 16)}};
    }
    bool hasRowIcons() const override { return true; }
};

// Scans the model's folder and waits until the rows show it.
inline bool scan(ResourceFolderModel &model)
{
    QSignalSpy updated(&model, &ResourceFolderModel::updateFinished);
    model.update();
    return updated.wait(5000);
}

// The file name of the resource shown at index, an index of the page's view.
inline QString fileNameAt(const ExternalResourcesPage &page, const QModelIndex &index)
{
    return page.model()->resourceAtRow(page.proxy()->mapToSource(index).row()).fileinfo().fileName();
}

// Selects the view's rows whose file names are given (the view's order does not matter).
inline void selectFiles(const ExternalResourcesPage &page, const QStringList &fileNames)
{
    QItemSelectionModel *selection = page.form().treeView->selectionModel();
    selection->clearSelection();
    const QAbstractItemModel *view = page.proxy();
    for (int row = 0; row < view->rowCount(); ++row) {
        if (fileNames.contains(fileNameAt(page, view->index(row, 0))))
            selection->select(view->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// A valid metadata record for the file, as the platforms' downloads leave one.
inline Packwiz::V1::Mod recordFor(const QString &fileName)
{
    Packwiz::V1::Mod record;
    record.slug = QFileInfo(fileName).completeBaseName();
    record.name = record.slug;
    record.filename = fileName;
    record.projectId = QStringLiteral("P-") + record.slug;
    record.fileId = QStringLiteral("V1");
    record.mode = QStringLiteral("url");
    record.url = QStringLiteral("https://cdn.example/x");
    record.versionNumber = QStringLiteral("1.0");
    return record;
}

} // namespace ResourcePageTesting
