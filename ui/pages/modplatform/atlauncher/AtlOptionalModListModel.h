#pragma once

#include "modplatform/atlauncher/PackVersion.h"
#include "modplatform/atlauncher/ShareCodeLookup.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <QMessageBox>

// The optional mods of an ATLauncher pack version with a check box each, under the pack's rules:
// mods of one group exclude each other, checking a mod checks what it depends on, unchecking a
// mod unchecks the mods that depend on it and drops hidden helpers nothing needs any more. A mod
// with a warning is checked only after the user agreed. Mods are known by their name.
class AtlOptionalModListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Column { EnabledColumn = 0, NameColumn, DescriptionColumn };

    AtlOptionalModListModel(QObject *parent, const ATLauncher::PackVersion &version,
                            const QList<ATLauncher::VersionMod> &mods);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The checked mods, in list order.
    QList<ATLauncher::VersionMod> selectedMods() const;
    bool isChecked(const QString &name) const { return m_selection.value(name, false); }

    // Looks the code up; a found one replaces the selection.
    void useShareCode(const QString &code);
    // The warning question of a click that waits for the user's answer; null when none.
    QMessageBox *pendingWarning() const { return m_warning; }

public slots:
    void shareCodeFinished(const ATLauncher::ShareCodeLookup::Result &result);
    void selectRecommended();
    void clearAll();

private:
    void toggleMod(const ATLauncher::VersionMod &mod, int position);
    void setMod(const ATLauncher::VersionMod &mod, int position, bool enable, bool emitChange = true);
    void announceAllChecks();

    ATLauncher::PackVersion m_version;
    QList<ATLauncher::VersionMod> m_mods;
    QHash<QString, bool> m_selection;
    QHash<QString, int> m_indexByName;
    // Mod name → the checked mods that depend on it.
    QHash<QString, QStringList> m_dependents;
    ATLauncher::ShareCodeLookup *m_lookup; // our child
    QPointer<QMessageBox> m_warning;
};
