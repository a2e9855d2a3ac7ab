/*
 * Opens settings pages inside the shell at a fixed size and looks for forms that would need
 * sideways scrolling. The data function crosses four themes with eight pages into 32 rows; the
 * test then goes through the tabs of the row's page and lets tooWide() compare each visible form's
 * least width with its viewport. widestChain() plays no part in the verdict and only makes a
 * failure readable.
 */
#include "tests/ui/pages/SettingsPageFixture.h"
#include "ui/pages/GenericPageProvider.h"
#include "ui/pages/PageContainer.h"
#include "ui/pages/global/GlobalSettingsPages.h"
#include "ui/shell/VeltraneShellWidget.h"

#include <QApplication>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

// The least width the widget takes in a layout.
int leastWidth(const QWidget *widget)
{
    // A widget without a layout or a hint of its own reports -1, and the minimum width, 0 by
    // default, then wins.
    return qMax(widget->minimumWidth(), widget->minimumSizeHint().width());
}

// The chain of widest children below the widget, "name:width" each: where a form's width comes from.
QString widestChain(const QWidget *widget)
{
    QStringList chain;
    for (const QWidget *at = widget; at;) {
        const QWidget *widest = nullptr;
        for (const QWidget *child : at->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // Hidden children and separate windows take no room in the form. Of equally wide
            // children the first is kept.
            if (!child->isHidden() && !child->isWindow() && (!widest || leastWidth(child) > leastWidth(widest)))
                widest = child;
        }
        if (widest)
            chain << QStringLiteral("%1(%2):%3")
                         .arg(widest->objectName(), QString::fromLatin1(widest->metaObject()->className()))
                         .arg(leastWidth(widest));
        // Null once no child is left to follow, which ends the loop.
        at = widest;
    }
    return chain.join(QStringLiteral(" > "));
}

// The scroll areas shown in the page whose forms are wider than their views, described.
QStringList tooWide(QWidget *page)
{
    QList<QScrollArea *> areas = page->findChildren<QScrollArea *>();
    // The page may itself sit in a scroll area: its parent is then the viewport and its
    // grandparent the area. findChildren() only looks downwards and would miss it.
    if (auto *outer = qobject_cast<QScrollArea *>(page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr))
        areas.prepend(outer);
    QStringList found;
    for (QScrollArea *area : std::as_const(areas)) {
        // Areas on tabs not in front are skipped here and measured when their tab is current.
        if (!area->isVisible() || !area->widget())
            continue;
        const int needed = leastWidth(area->widget());
        // An exact fit passes: 600 in a view of 600 is fine, 601 is reported.
        if (needed > area->viewport()->width())
            found << QStringLiteral("%1 needs %2 in a view of %3: %4")
                .arg(area->objectName())
                .arg(needed)
                .arg(area->viewport()->width())
                .arg(widestChain(area->widget()));
    }
    return found;
}

} // namespace

// The main window's settings pages on a 1366x768 screen at 150 %, which leaves 911x512 logical
// pixels for the window: each page and each of its tabs fits the width its view gets there, in
// every built-in theme, scrolling only downwards.
class SettingsPagesFitTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SettingsPageFixture> m_env;

private slots:
    void init()
    {
        m_env = std::make_unique<SettingsPageFixture>(SettingsPageFixture::Keys{});
        // Entered before the themes are loaded, as the registry looks for theme folders in the
        // working folder.
        QVERIFY(m_env->enter("data"));
        m_env->loadThemes();
    }

    void cleanup() { m_env.reset(); }

    void fitsTheSmallScaledScreen_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("page");
        const QStringList pages{"launcher-settings", "language-settings", "appearance-settings", "minecraft-settings",
                                "java-settings",     "apis",              "external-tools",      "proxy-settings"};
        for (const char *theme : {"veltrane", "bright", "dark", "system"}) {
            for (const QString &page : pages)
                QTest::addRow("%s %s", theme, qPrintable(page)) << QString::fromLatin1(theme) << page;
        }
    }

    void fitsTheSmallScaledScreen()
    {
        QFETCH(QString, theme);
        QFETCH(QString, page);
        // Checked first, so a theme that is not there fails instead of another one being measured
        // under its name.
        QVERIFY(m_env->themes->hasWidgetTheme(theme));
        m_env->themes->applyWidgetTheme(theme, false);

        VeltraneShellWidget shell;
        GenericPageProvider provider(QStringLiteral("Settings"));
        GlobalSettingsPages::addTo(provider, GlobalSettingsPages::Accounts::LeftOut);
        auto *container = new PageContainer(&provider, page, &shell);
        container->markSidePanel(true);
        shell.embeddedBodyLayout->addWidget(container, 1);
        shell.setPage(VeltraneShellWidget::Settings);
        // 1366 / 1.5 is 910.67, rounded to 911, and 768 / 1.5 is 512.
        shell.resize(911, 512);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        // A layout that needs more would keep the window wider than asked, and the views would
        // then be measured too generously.
        QCOMPARE(shell.width(), 911);

        auto *shown = dynamic_cast<QWidget *>(container->selectedPage());
        QVERIFY(shown);
        QCOMPARE(container->selectedPage()->id(), page);
        const QList<QTabWidget *> tabs = shown->findChildren<QTabWidget *>();
        // The loop below switches only the first tab widget, so tabs in a second one would go
        // unmeasured.
        QVERIFY(tabs.size() <= 1);
        const int tabCount = tabs.isEmpty() ? 1 : tabs.first()->count();
        QStringList wide;
        for (int tab = 0; tab < tabCount; ++tab) {
            if (!tabs.isEmpty())
                tabs.first()->setCurrentIndex(tab);
            // Switching tabs leaves layout work in the event queue; without this the widths could
            // be stale.
            QApplication::processEvents();
            for (const QString &area : tooWide(shown))
                wide << QStringLiteral("tab %1: %2").arg(tab).arg(area);
        }
        // Checked after the loop, so one failure lists the wide forms of all tabs.
        QVERIFY2(wide.isEmpty(), qPrintable(wide.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(SettingsPagesFitTest)
#include "SettingsPagesFitTest.moc"
