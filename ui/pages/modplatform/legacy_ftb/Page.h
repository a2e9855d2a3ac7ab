#pragma once

#include "modplatform/legacy_ftb/Modpack.h"
#include "ui/pages/modplatform/ModpackProviderBasePage.h"
#include "ui/pages/modplatform/legacy_ftb/PrivatePackCodes.h"

#include <QWidget>

#include <functional>
#include <optional>

class NewInstanceDialog;
class ProjectDescriptionPage;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeView;

namespace LegacyFTB {

class FilterModel;
class ListModel;
class PackFetchTask;

// The legacy FTB modpack browser of the new-instance dialog: the public, 3rd party and private
// packs in three tabs, filtered as the user types, and the offer of the chosen pack version. The
// codes of private packs are kept in "private_packs.txt" in the data folder.
class Page : public QWidget, public ModpackProviderBasePage {
    Q_OBJECT

public:
    // What the page asks the user; the real dialogs unless a test scripts them.
    struct Prompts {
        // A pack code; nothing when cancelled.
        std::function<std::optional<QString>(QWidget *parent)> askCode;
        // A question with Yes and No; true for Yes.
        std::function<bool(QWidget *parent, const QString &title, const QString &text)> confirm;
    };

    explicit Page(NewInstanceDialog *dialog);
    ~Page() override;

    QString id() const override { return QStringLiteral("legacy_ftb"); }
    QString displayName() const override { return QStringLiteral("FTB Legacy"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("ftb_logo")); }
    QString helpPage() const override { return QStringLiteral("FTB-legacy"); }
    void opened() override;
    void retranslate() override;

    static Prompts dialogPrompts();
    void setPrompts(Prompts prompts) { m_prompts = std::move(prompts); }

    // The form and models, for tests.
    QLineEdit *searchEdit() const { return m_searchEdit; }
    QTabWidget *tabWidget() const { return m_tabWidget; }
    QTreeView *packList(PackType type) const { return m_lists[int(type)]; }
    ProjectDescriptionPage *packDescription(PackType type) const { return m_descriptions[int(type)]; }
    FilterModel *filterModel(PackType type) const { return m_filterModels[int(type)]; }
    ListModel *listModel(PackType type) const { return m_listModels[int(type)]; }
    QComboBox *sortByBox() const { return m_sortByBox; }
    QComboBox *versionSelectionBox() const { return m_versionSelectionBox; }
    QPushButton *addPackButton() const { return m_addPackBtn; }
    QPushButton *removePackButton() const { return m_removePackBtn; }
    QLabel *messageLabel() const { return m_messageLabel; }

public slots:
    void triggerSearch();

private slots:
    void ftbPackDataDownloadSuccessfully(const LegacyFTB::ModpackList &publicPacks,
                                         const LegacyFTB::ModpackList &thirdPartyPacks);
    void ftbPackDataDownloadFailed(const QString &reason);
    void ftbPrivatePackDataDownloadSuccessfully(const LegacyFTB::Modpack &pack);
    void ftbPrivatePackDataDownloadFailed(const QString &reason, const QString &packCode);
    void onSortingSelectionChanged(const QString &label);
    void onVersionSelectionItemChanged(const QString &version);
    void onTabChanged(int tab);
    void onAddPackClicked();
    void onRemovePackClicked();

private:
    void buildForm();
    QWidget *buildTab(PackType type, QWidget *tab);
    void suggestCurrent();
    void selectPack(const std::optional<Modpack> &pack);
    void onPackSelectionChanged(PackType type, const QModelIndex &current);

    PackFetchTask *m_fetchTask; // ours, deleted later with the page
    PrivatePackCodes m_privatePackCodes;
    Prompts m_prompts;
    ListModel *m_listModels[3] = {};     // our children, by PackType
    FilterModel *m_filterModels[3] = {}; // our children, by PackType
    FilterModel *m_currentModel = nullptr;
    QTreeView *m_currentList = nullptr;
    ProjectDescriptionPage *m_currentModpackInfo = nullptr;
    Modpack m_selected; // the chosen pack's record, while one is chosen
    bool m_initialized = false;

    QLineEdit *m_searchEdit = nullptr;
    QLabel *m_messageLabel = nullptr;
    QTabWidget *m_tabWidget = nullptr;
    QTreeView *m_lists[3] = {};
    ProjectDescriptionPage *m_descriptions[3] = {};
    QPushButton *m_addPackBtn = nullptr;
    QPushButton *m_removePackBtn = nullptr;
    QComboBox *m_sortByBox = nullptr;
    QLabel *m_versionLabel = nullptr;
    QComboBox *m_versionSelectionBox = nullptr;
};

} // namespace LegacyFTB
