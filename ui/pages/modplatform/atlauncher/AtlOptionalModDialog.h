#pragma once

#include "modplatform/atlauncher/PackVersion.h"

#include <QDialog>
#include <QPointer>

class AtlOptionalModListModel;
class ModListView;
#include <QInputDialog>
class QMessageBox;
class QPushButton;

// Lets the user choose the optional mods of an ATLauncher pack version, by hand, by the pack's
// recommendation or by a share code. "Install" accepts; any other way out cancels.
class AtlOptionalModDialog : public QDialog {
    Q_OBJECT

public:
    AtlOptionalModDialog(QWidget *parent, const ATLauncher::PackVersion &version,
                         const QList<ATLauncher::VersionMod> &mods);

    AtlOptionalModListModel *model() const { return m_model; }
    ModListView *treeView() const { return m_treeView; }
    QPushButton *shareCodeButton() const { return m_shareCodeButton; }
    QPushButton *installButton() const { return m_installButton; }
    // The share-code prompt while it is open; null otherwise.
    QInputDialog *shareCodePrompt() const { return m_prompt; }

private:
    void askShareCode();
    void shareCodeEntered(const QString &code);

    AtlOptionalModListModel *m_model; // our child
    ModListView *m_treeView = nullptr;
    QPushButton *m_shareCodeButton = nullptr;
    QPushButton *m_selectRecommendedButton = nullptr;
    QPushButton *m_clearAllButton = nullptr;
    QPushButton *m_installButton = nullptr;
    QPointer<QInputDialog> m_prompt;
};
