#pragma once

#include "core/text/Version.h"
#include "minecraft/modindex/ModIndex.h"

#include <QList>
#include <QStringList>
#include <QTabWidget>

#include <memory>

namespace Meta {
class VersionList;
}

class CheckComboBox;
class MinecraftInstance;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QScrollArea;
class VersionBasicModel;
class VersionProxyModel;

// The panel of search filters beside a search list: categories, loaders, game versions, sides,
// installed state, open source, release types and disclosures to exclude. All choices live in
// one shared Filter that hosts read whenever they search; filterChanged tells them it changed.
// The extended form offers several game versions at once and every control; the basic form
// one game version and the four main loaders. Given an instance, its game version and loaders
// are chosen at first, also when the game version list arrives only later.
class ModFilterWidget : public QTabWidget {
    Q_OBJECT

public:
    struct Filter {
        QList<Version> versions; // empty: any
        QList<ModPlatform::IndexedVersionType> releases;
        ModPlatform::ModLoaderTypes loaders;
        ModPlatform::SideSupport side = ModPlatform::SideSupport::UnknownSide;
        bool hideInstalled = false;
        QStringList categoryIds;
        bool openSource = false;
        QList<ModPlatform::DisclosureType> disclosures;

        // True with no versions asked for, or when one of them is among these (exact text).
        bool matchesGameVersions(const QStringList &gameVersions) const;
    };

    // instance: not owned, may be null. The widget starts hidden; the host shows it.
    ModFilterWidget(MinecraftInstance *instance, bool extended);
    ~ModFilterWidget() override;

    std::shared_ptr<Filter> getFilter() { return m_filter; }
    // Whether the filter changed since the last call; reading clears it.
    bool changed();

    // The controls, for hosts that hide some and for tests.
    struct Form {
        QScrollArea *scrollArea = nullptr;
        QGroupBox *categoryGroup = nullptr;
        QGroupBox *loaderGroup = nullptr;
        QList<QCheckBox *> loaders; // neoForge, forge, fabric, quilt, then the extended six
        QPushButton *showMoreButton = nullptr;
        QWidget *extendedModLoadersWidget = nullptr;
        QGroupBox *minecraftVersionGroup = nullptr;
        QCheckBox *showAllVersions = nullptr;
        CheckComboBox *versions = nullptr;
        QComboBox *version = nullptr;
        QGroupBox *environmentGroup = nullptr;
        QCheckBox *clientSide = nullptr;
        QCheckBox *serverSide = nullptr;
        QCheckBox *hideInstalled = nullptr;
        QCheckBox *openSource = nullptr;
        QGroupBox *releaseGroup = nullptr;
        QList<QCheckBox *> releases; // release, beta, alpha, unknown
        QGroupBox *disclosureGroup = nullptr;
        QList<QCheckBox *> disclosures; // in value order, 1 to 15
    };
    const Form &form() const { return m_form; }

signals:
    void filterChanged();

public slots:
    // Replaces the category boxes with one per category.
    void setCategories(const QList<ModPlatform::Category> &categories);

private slots:
    void onVersionFilterChanged(int);
    void onVersionFilterTextChanged(const QString &version);
    void onLoadersFilterChanged();
    void onSideFilterChanged();
    void onHideInstalledFilterChanged();
    void onShowAllVersionsChanged();
    void onOpenSourceFilterChanged();
    void onReleaseFilterChanged();
    void onShowMoreClicked();
    void onDisclosureFilterChanged();

private:
    void buildForm();
    void connectControls();
    void loadVersionList();
    void prepareFilter();
    void tickGameVersion();
    void commit(bool changed);

    Form m_form;
    MinecraftInstance *m_instance; // not owned
    bool m_extended;
    std::shared_ptr<Filter> m_filter = std::make_shared<Filter>();
    bool m_changed = false;
    std::shared_ptr<Meta::VersionList> m_versionList;
    VersionProxyModel *m_versionProxy = nullptr; // our child
    VersionBasicModel *m_basicModel = nullptr;   // our child
    QString m_instanceGameVersion;
    bool m_versionListLoading = false;
    // While the instance's version is ticked, and while the list it is ticked in is still
    // loading, the version controls do not change the filter.
    bool m_holdVersionFilter = false;
};
