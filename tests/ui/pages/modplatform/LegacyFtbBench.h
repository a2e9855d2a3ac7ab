/*
 * Lets a test drive the legacy FTB page with no outside service and nobody at the keyboard.
 * setUp() comes first: it points the services at the fake server, enters the test's data folder
 * and builds the dialog with scripted prompts. The test then fills the fake's lists, calls open()
 * and reads rows, versions and the offer through the helpers. The working directory belongs to the
 * whole process, so two of these must not be in use at once.
 */
#pragma once

#include "net/cache/HttpMetaCache.h"
#include "tests/modplatform/fakes/FakeLegacyFtb.h"
#include "tests/ui/dialogs/NewInstanceBench.h"
#include "ui/pages/PageContainer.h"
#include "ui/pages/modplatform/legacy_ftb/FilterModel.h"
#include "ui/pages/modplatform/legacy_ftb/ListModel.h"
#include "ui/pages/modplatform/legacy_ftb/Page.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <memory>
#include <optional>

// The new-instance dialog over the loopback legacy FTB fake, with its legacy FTB page, in a data
// folder of its own (the working directory, where the private codes file lies). The page's
// questions are scripted: codes to enter in turn, answers to give in turn, questions kept.
struct LegacyFtbBench {
    NewInstanceBench bench;
    FakeLegacyFtb ftb;
    std::unique_ptr<NewInstanceDialog> dialog;
    LegacyFTB::Page *page = nullptr;
    QStringList codesToEnter;
    QList<bool> answers;
    QStringList questions;
    // Taken at construction, before setUp() changes the directory, so the destructor can restore
    // it even after a setUp() that failed halfway.
    QString oldCurrent = QDir::currentPath();

    ~LegacyFtbBench()
    {
        // The dialog goes while the fake, the scripts and the data folder are still in place;
        // changing the directory first would pull it from under a page that is still closing.
        dialog.reset();
        QDir::setCurrent(oldCurrent);
    }

    bool setUp()
    {
        if (!bench.setUp() || !ftb.isListening())
            return false;
        TestServices &services = bench.profile.meta().services();
        ftb.install(services.platforms);
        bench.profile.meta().cache().registerBase(QStringLiteral("FTBPacks"), bench.path(QStringLiteral("cache/FTBPacks")));
        if (!QDir().mkpath(bench.path(QStringLiteral("data"))) || !QDir::setCurrent(bench.path(QStringLiteral("data"))))
            return false;
        // Comes last because the dialog is built on the services, cache folder and working
        // directory prepared above.
        return makeDialog();
    }
    bool makeDialog()
    {
        // An older dialog is destroyed only after the new one is built, and the page pointer is
        // then taken anew.
        dialog = std::make_unique<NewInstanceDialog>(bench.services(), QString(), QString(), QMap<QString, QString>{});
        page = dynamic_cast<LegacyFTB::Page *>(dialog->container()->getPage(QStringLiteral("legacy_ftb")));
        if (!page)
            return false;
        LegacyFTB::Page::Prompts prompts;
        prompts.askCode = [this](QWidget *) -> std::optional<QString> {
            // With no codes left the prompt acts as if it was cancelled, so an extra click cannot
            // block a test.
            if (codesToEnter.isEmpty())
                return std::nullopt;
            return codesToEnter.takeFirst();
        };
        prompts.confirm = [this](QWidget *, const QString &title, const QString &text) {
            // Kept as "title|text" for tests to compare. When the answers run out, the reply is
            // no.
            questions << title + QLatin1Char('|') + text;
            return answers.isEmpty() ? false : answers.takeFirst();
        };
        page->setPrompts(prompts);
        return true;
    }
    bool open() { return dialog->container()->selectPage(QStringLiteral("legacy_ftb")); }
    bool offered() const { return NewInstanceBench::okButton(*dialog)->isEnabled(); }

    QString codesFile() const { return bench.path(QStringLiteral("data/private_packs.txt")); }
    // The file's lines, or "<none>" when there is no file.
    QStringList codesOnDisk() const
    {
        QFile file(codesFile());
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<none>")};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        lines.sort();
        return lines;
    }

    // One "modpack" element of a pack list.
    static QByteArray pack(const QString &name, const QString &mcVersion = QStringLiteral("1.7.10"),
                           const QString &version = QStringLiteral("1.0"), const QString &oldVersions = QString(),
                           const QString &logo = QStringLiteral("logo.png"))
    {
        // The arguments are filled in together, so a "%2" inside a name is left alone. They are
        // not escaped, so they must not hold XML special characters. The folder is the name
        // without spaces: "Sky Public" gives "SkyPublic".
        return QStringLiteral(R"(<modpack name="%1" author="tester" version="%2" repoVersion="x" logo="%3" )"
                              R"(url="p.zip" image="i.png" dir="%4" mcVersion="%5" serverPack="" )"
                              R"(description="About %1" mods="A;B" oldVersions="%6"/>)")
            .arg(name, version, logo, QString(name).remove(QLatin1Char(' ')), mcVersion, oldVersions)
            .toUtf8();
    }
    static QByteArray list(const QList<QByteArray> &packs)
    {
        QByteArray xml = "<modpacks>";
        for (const QByteArray &one : packs)
            xml += one;
        return xml + "</modpacks>";
    }

    // The names the view of a tab shows, top to bottom.
    QStringList shown(LegacyFTB::PackType type) const
    {
        QStringList names;
        // The view's own model is read, so the search and the sorting have already been applied.
        QAbstractItemModel *model = page->packList(type)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    }
    void select(LegacyFTB::PackType type, int row)
    {
        // The row counts in the order the view shows, the same as in shown(), not in the order of
        // the served list.
        QTreeView *list = page->packList(type);
        list->setCurrentIndex(list->model()->index(row, 0));
    }
    QStringList versions() const
    {
        QStringList items;
        for (int i = 0; i < page->versionSelectionBox()->count(); ++i)
            items << page->versionSelectionBox()->itemText(i);
        return items;
    }
};
