/*
 * Pins down how the list view's delegate measures, paints and edits a cell. The size and paint
 * tests skip the view: they hand the delegate a style option built here, and the paint tests read
 * single pixels from an image. The edit tests go from the bare text editor, through a view with an
 * open editor, to a direct store into a model. Tests that need a real instance build a fixture and
 * a list on it, which cleanup() drops again. Status icons come from a theme of plain colours set
 * up once, so a badge is known by its colour.
 */
#include "ui/instanceview/ListViewDelegate.h"

#include "minecraft/instances/InstanceList.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/TestInstance.h"
#include "ui/instanceview/NoReturnTextEdit.h"

#include <QApplication>
#include <QBuffer>
#include <QFontMetricsF>
#include <QIcon>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

// The delegate must hint exactly this width. The sample points for the badge, the icon and the
// frame are also worked out from it.
constexpr int cellWidth = 100;
// Below the icon band, the label starts 53 pixels down and keeps 2 pixels under the text.
constexpr int labelExtra = 55;

// Asked from the running style, because the margin differs between styles and a fixed number would
// tie the expected sizes to one of them.
int focusMargin()
{
    return QApplication::style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
}

// The width the name wraps at inside a cell.
qreal textColumn()
{
    // With a focus margin of 3 this is 100 - 2 - 6 = 92 pixels.
    return cellWidth - 2 - 2 * focusMargin();
}

// A name of x's that fills this many text columns, far from a whole number so the line count
// cannot depend on rounding.
QString xs(qreal columns)
{
    // With a 92-pixel column and an x 8 pixels wide, xs(1.5) gives qRound(17.25) = 17 letters, or
    // 136 pixels. That is 1.48 columns, so it takes two lines with plenty of room either way.
    const qreal advance = QFontMetricsF(QApplication::font()).horizontalAdvance(QLatin1Char('x'));
    return QString(qRound(columns * textColumn() / advance), QLatin1Char('x'));
}

// Stands in for the option a view would prepare, with the given flags added to those of an enabled
// cell in an active window.
QStyleOptionViewItem optionWithState(QStyle::State extra)
{
    QStyleOptionViewItem option;
    option.font = QApplication::font();
    // Built from the font set just above, so that text is measured and drawn with the same font.
    option.fontMetrics = QFontMetrics(option.font);
    option.palette = QApplication::palette();
    // As high as the image in paintCell(), so the cell's last row of pixels is y = 119.
    option.rect = QRect(0, 0, cellWidth, 120);
    option.state = QStyle::State_Enabled | QStyle::State_Active | extra;
    return option;
}

// One cell painted by a fresh delegate onto an image of the given colour.
QImage paintCell(const QModelIndex &index, QStyle::State state, const QColor &fill)
{
    // The format has an alpha channel, which lets a test start from a transparent image and tell
    // painted pixels from untouched ones.
    QImage image(cellWidth, 120, QImage::Format_ARGB32);
    image.fill(fill);
    QPainter painter(&image);
    ListViewDelegate delegate;
    delegate.paint(&painter, optionWithState(state), index);
    // Painting has to be over before the image is handed out, as a painter must not stay active on
    // an image that others use.
    painter.end();
    return image;
}

} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot with the same name and a
// _data suffix. initTestCase() and cleanup() are the exceptions, called before the first test and
// after each one.
class ListViewDelegateTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_themeDir;
    TestGameType m_gameType;
    std::unique_ptr<InstanceFixture> m_fixture;
    // Declared after the fixture, so it is destroyed before it: the list was built with a pointer
    // into the fixture.
    std::unique_ptr<InstanceList> m_list;

    // A list of the one instance "a" with these lines in its settings file.
    InstanceList *oneInstanceList(const QByteArray &lines)
    {
        // Any list of an earlier test is gone by now, dropped in cleanup(), so replacing the
        // fixture leaves no list pointing into the old one.
        m_fixture = std::make_unique<InstanceFixture>();
        if (!m_fixture->isValid() || !m_fixture->writeInstance(QStringLiteral("instances"), QStringLiteral("a"), lines))
            return nullptr;
        m_list = std::make_unique<InstanceList>(&m_fixture->global(), QStringList{QStringLiteral("instances")});
        m_list->reloadInstances();
        // Failures are reported as null because QVERIFY returns without a value and so cannot be
        // used here. Callers have to check the pointer before they use it.
        return m_list->rowCount() == 1 ? m_list.get() : nullptr;
    }

    // A list view over one row "Old name" with the delegate, shown.
    struct EditScene {
        // The view takes ownership of neither the model nor the delegate, so the scene holds all
        // three. They go in reverse order: delegate, view, model.
        QStandardItemModel model;
        QListView view;
        ListViewDelegate delegate;

        EditScene()
        {
            model.appendRow(new QStandardItem(QStringLiteral("Old name")));
            view.setModel(&model);
            view.setItemDelegate(&delegate);
            view.resize(300, 300);
            view.show();
        }
        QModelIndex index() const { return model.index(0, 0); }
        // Searches all levels below the view, since editors are children of its viewport. Null
        // means that no editor is left, which is how the tests see that an edit has ended.
        NoReturnTextEdit *editor() const { return view.findChild<NoReturnTextEdit *>(); }
    };

    // Writes a one-colour 24-pixel PNG as an icon of the test theme.
    bool writeBadge(const QString &name, Qt::GlobalColor colour)
    {
        // The image has the size of the theme's only directory, so the icon is available at its
        // natural size.
        QImage image(24, 24, QImage::Format_ARGB32);
        image.fill(colour);
        QByteArray png;
        QBuffer buffer(&png);
        // The format is named because a buffer has no file suffix to tell it from. The chain stops
        // at the first step that fails, so a true result means that the file was written.
        return buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG") &&
               TestFiles::write(m_themeDir.filePath(QStringLiteral("badgetest/24x24/") + name + QStringLiteral(".png")),
                                png);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_themeDir.isValid(), qPrintable(m_themeDir.errorString()));
        // The index file makes the directory a theme. It lists 24x24 as the one place to look for
        // icons, which is where writeBadge() puts them.
        QVERIFY(TestFiles::write(m_themeDir.filePath(QStringLiteral("badgetest/index.theme")),
                                 "[Icon Theme]\nName=badgetest\nDirectories=24x24\n\n[24x24]\nSize=24\nType=Fixed\n"));
        QVERIFY(writeBadge(QStringLiteral("status-running"), Qt::green));
        QVERIFY(writeBadge(QStringLiteral("status-bad"), Qt::red));
        // Replaces the search paths instead of adding to them, so icons from the themes installed
        // on the machine do not get in. The files are already written when the theme is selected.
        QIcon::setThemeSearchPaths({m_themeDir.path()});
        QIcon::setThemeName(QStringLiteral("badgetest"));
    }

    void cleanup()
    {
        // The list goes first, as it points into the fixture.
        m_list.reset();
        m_fixture.reset();
    }

    // The hint depends on the name alone: 100 wide, as high as the wrapped lines, never elided
    // to one line, and the same whether the cell is selected or has the focus.
    void sizeHintFitsTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("state");

        struct Name {
            const char *label;
            QString text;
            int lines;
        };
        // The lengths stay well away from the wrapping points. In the last row each word fits a
        // line by itself at 0.6 columns, but both need more than 1.2, so the break falls at the
        // space.
        const QList<Name> names{
            {"one line", xs(0.5), 1},
            {"long word wraps anywhere", xs(1.5), 2},
            {"very long word, three lines", xs(2.5), 3},
            {"two words wrap between them", xs(0.6) + QLatin1Char(' ') + xs(0.6), 2},
        };
        const QList<std::pair<const char *, QStyle::State>> states{
            {"plain", QStyle::State_None},
            {"selected", QStyle::State_Selected},
            {"focused", QStyle::State_HasFocus},
            {"selected and focused", QStyle::State_Selected | QStyle::State_HasFocus},
        };
        // Four names times four states gives 16 rows. The expected line count comes from the name
        // alone, so a hint that changed with the state would fail.
        for (const Name &name : names) {
            for (const auto &[stateLabel, state] : states)
                QTest::addRow("%s, %s", name.label, stateLabel) << name.text << name.lines << int(state);
        }
    }

    void sizeHintFitsTheName()
    {
        QFETCH(QString, name);
        QFETCH(int, lines);
        QFETCH(int, state);
        QStandardItemModel model;
        model.appendRow(new QStandardItem(name));
        ListViewDelegate delegate;

        const QSize hint = delegate.sizeHint(optionWithState(QStyle::State(state)), model.index(0, 0));
        const qreal lineHeight = QFontMetricsF(QApplication::font()).height();
        QCOMPARE(hint.width(), cellWidth);
        // The lines are summed before rounding up. Three lines of 15.5 pixels make 46.5, so 47,
        // where rounding each line first would give 48. With a margin of 3 the whole hint is 47 +
        // 6 + 55 = 108.
        QCOMPARE(hint.height(), int(std::ceil(lines * lineHeight)) + 2 * focusMargin() + labelExtra);
    }

    // Running outranks a crash; a model without instances gets no badge at all.
    void paintsTheStatusBadge_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<bool>("broken");
        QTest::addColumn<QColor>("corner"); // white: no badge

        // A crash and broken components share the red icon, so the colour tells that something is
        // wrong but not which of the two.
        QTest::newRow("stopped") << false << false << false << QColor(Qt::white);
        QTest::newRow("running") << true << false << false << QColor(Qt::green);
        QTest::newRow("running after a crash") << true << true << false << QColor(Qt::green);
        QTest::newRow("crashed") << false << true << false << QColor(Qt::red);
        QTest::newRow("broken components") << false << false << true << QColor(Qt::red);
    }

    void paintsTheStatusBadge()
    {
        QFETCH(bool, running);
        QFETCH(bool, crashed);
        QFETCH(bool, broken);
        QFETCH(QColor, corner);
        // Uses the real list, as the badge depends on the state of the instance behind the row.
        InstanceList *list = oneInstanceList("name=Pack\n");
        QVERIFY(list);
        BaseInstance *instance = list->instanceAt(0);
        instance->setRunning(running);
        instance->setCrashed(crashed);
        instance->setBroken(broken);

        // The badge covers x from 76 to 99 and y from 0 to 23, so the sample at (88, 12) is far
        // from its edges and from any smoothing there.
        const QImage image = paintCell(list->index(0), QStyle::State_None, Qt::white);
        // The middle of the 24-pixel square in the top-right corner.
        QCOMPARE(image.pixelColor(cellWidth - 12, 12), corner);
        // The instance is not left marked as running when cleanup() destroys its list.
        instance->setRunning(false);
    }

    // Samples the same pixel as the badge test. The delegate has to cope with an index whose model
    // is not an instance list and leave that corner alone.
    void paintsNoBadgeForOtherModels()
    {
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QStringLiteral("Pack")));
        const QImage image = paintCell(model.index(0, 0), QStyle::State_None, Qt::white);
        QCOMPARE(image.pixelColor(cellWidth - 12, 12), QColor(Qt::white));
    }

    void paintsTheLabelBackground_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::newRow("selected") << true;
        QTest::newRow("not selected") << false;
    }

    void paintsTheLabelBackground()
    {
        QFETCH(bool, selected);
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QStringLiteral("Pack")));
        const QStyle::State state = selected ? QStyle::State_Selected : QStyle::State_None;
        // Starts from a transparent image, so the alpha read back is that of the label's own
        // background and not of a blend with a fill colour.
        const QImage image = paintCell(model.index(0, 0), state, Qt::transparent);
        const QPalette palette = optionWithState(state).palette;

        // Just inside the label's bottom-left corner, clear of the text, and above the label.
        const QColor label = image.pixelColor(0, 119);
        // A selected label has the plain highlight colour. Otherwise it is the window colour at
        // alpha 160 of 255, which lets what lies behind the cell show through.
        QColor expected = palette.color(selected ? QPalette::Highlight : QPalette::Window);
        if (!selected)
            expected.setAlpha(160);
        QCOMPARE(label.alpha(), expected.alpha());
        // Painting a translucent colour multiplies it by its alpha, and reading it back divides
        // again. Both steps round, so each channel may be off by a little, while the alpha itself
        // must match exactly.
        QVERIFY2(qAbs(label.red() - expected.red()) <= 2 && qAbs(label.green() - expected.green()) <= 2 &&
                     qAbs(label.blue() - expected.blue()) <= 2,
                 qPrintable(label.name(QColor::HexArgb)));
        // Still transparent at y = 50, so the background belongs to the label and does not fill
        // the whole cell.
        QCOMPARE(image.pixelColor(0, 50).alpha(), 0);
    }

    // An instance icon keeps its square in the 100-pixel-wide band, whether it scales (SVG) or
    // not (a pixmap); a wide band must not stretch it.
    void iconKeepsItsSquare_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("svg") << "square.svg";
        QTest::newRow("png") << "square.png";
    }

    void iconKeepsItsSquare()
    {
        QFETCH(QString, file);
        const QString path = m_themeDir.filePath(file);
        if (file.endsWith(".svg")) {
            QVERIFY(TestFiles::write(path, "<svg xmlns='http://www.w3.org/2000/svg' width='48' height='48' "
                                           "viewBox='0 0 48 48'><rect width='48' height='48' fill='#ff0000'/></svg>"));
        } else {
            // A bitmap of exactly 48 pixels, the same size as the SVG, so both rows can share the
            // expected position.
            QImage square(48, 48, QImage::Format_ARGB32);
            square.fill(Qt::red);
            QVERIFY(square.save(path));
        }
        QStandardItemModel model;
        auto *item = new QStandardItem(QStringLiteral("Pack"));
        item->setIcon(QIcon(path));
        model.appendRow(item);
        const QImage image = paintCell(model.index(0, 0), QStyle::State_None, Qt::white);

        // Start values that any hit replaces. If no red is found the width comes out as -1 - 100 +
        // 1 = -100, which fails the comparison below.
        int left = cellWidth;
        int right = -1;
        for (int x = 0; x < cellWidth; ++x) {
            // Scans one row through the middle of the icon. Only pure red counts, so a blended
            // edge or a stretched icon changes the measured width.
            if (image.pixelColor(x, 24) == QColor(Qt::red)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        QCOMPARE(right - left + 1, 48);
        // The icon is centred: (100 - 48) / 2 = 26, so red runs from x = 26 to x = 73.
        QCOMPARE(left, (cellWidth - 48) / 2);
    }

    // The current cell shows a frame while the grid has the keys, in any state; without the
    // focus the cell's edge stays as it was.
    void focusedCellShowsAFrame_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::newRow("selected") << true;
        QTest::newRow("not selected") << false;
    }

    void focusedCellShowsAFrame()
    {
        QFETCH(bool, selected);
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QStringLiteral("Pack")));
        const QStyle::State state = selected ? QStyle::State_Selected : QStyle::State_None;
        // Both images differ only in the focus flag, so what differs between them is the work of
        // the frame.
        const QImage plain = paintCell(model.index(0, 0), state, Qt::transparent);
        const QImage focused = paintCell(model.index(0, 0), state | QStyle::State_HasFocus, Qt::transparent);
        const QColor highlight = optionWithState(state).palette.color(QPalette::Highlight);
        // One point on each side of the cell: left, right, top and bottom.
        for (const QPoint point : {QPoint(0, 10), QPoint(cellWidth - 1, 30), QPoint(50, 0), QPoint(1, 119)}) {
            QCOMPARE(focused.pixelColor(point), highlight);
            // The bottom point lies in the label, which a selected cell fills with the highlight
            // colour even without focus. Only the three points at y = 50 or above it must differ
            // in the plain cell.
            QVERIFY(plain.pixelColor(point) != highlight || point.y() > 50);
        }
    }

    // Return and Enter end the edit with any modifier and never reach the text; Tab never lands
    // in it; other keys type as usual.
    void editorKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<QString>("text");

        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true << "Name";
        // Enter on the number pad arrives with the keypad modifier, so an editor that accepted
        // only unmodified keys would miss it.
        QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true << "Name";
        QTest::newRow("Shift+Enter") << int(Qt::Key_Enter) << int(Qt::ShiftModifier | Qt::KeypadModifier) << true
                                     << "Name";
        QTest::newRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << true << "Name";
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << true << "Name";
        QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << false << "Name";
        QTest::newRow("letter") << int(Qt::Key_S) << int(Qt::NoModifier) << false << "Names";
    }

    void editorKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, ends);
        QFETCH(QString, text);
        NoReturnTextEdit editor;
        editor.setPlainText(QStringLiteral("Name"));
        // Setting the text leaves the cursor at the start, where the typed letter would give
        // "sName" instead of "Names".
        editor.moveCursor(QTextCursor::End);
        QSignalSpy done(&editor, &NoReturnTextEdit::editingDone);

        QTest::keyClick(&editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Counts the signal exactly, so a key that announced the end twice would fail as well.
        QCOMPARE(done.count(), ends ? 1 : 0);
        QCOMPARE(editor.toPlainText(), text);
    }

    // In a view: Return and Enter store the name once and close the editor, Escape leaves the
    // name as it was.
    void editInView_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("committed");

        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("Shift+Enter") << int(Qt::Key_Enter) << int(Qt::ShiftModifier | Qt::KeypadModifier) << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
    }

    void editInView()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, committed);
        EditScene scene;
        // The view must be on screen before the edit starts, so that the editor opens in a window
        // that can take keys.
        QVERIFY(QTest::qWaitForWindowExposed(&scene.view));
        QSignalSpy renamed(&scene.delegate, &ListViewDelegate::textChanged);
        scene.view.edit(scene.index());
        NoReturnTextEdit *editor = scene.editor();
        QVERIFY(editor);
        QCOMPARE(editor->toPlainText(), QStringLiteral("Old name"));
        editor->setPlainText(QStringLiteral("New name"));

        QTest::keyClick(editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The view deletes a closed editor later, from the event loop, so this waits instead of
        // checking at once. The local pointer must not be used from here on.
        QTRY_VERIFY(!scene.editor());
        QCOMPARE(scene.index().data().toString(), committed ? QStringLiteral("New name") : QStringLiteral("Old name"));
        // Exactly one, because a commit on the key and another while the editor closes would
        // rename twice.
        QCOMPARE(renamed.count(), committed ? 1 : 0);
        if (committed)
            QCOMPARE(renamed.first(), (QVariantList{QStringLiteral("Old name"), QStringLiteral("New name")}));
    }

    // Storing the name renames the instance, which reloads the list: the view closes the editor
    // then, and the delegate must not close it a second time.
    void renameThatReloadsClosesTheEditorOnce()
    {
        EditScene scene;
        QVERIFY(QTest::qWaitForWindowExposed(&scene.view));
        // Plays the part of the reload. It runs inside the delegate's signal, so the row is
        // replaced and the view reset while the name is still being stored.
        connect(&scene.delegate, &ListViewDelegate::textChanged, &scene.model, [&scene] {
            // The text is read before setItem() deletes the old item. Only the item changes, not
            // the name.
            scene.model.setItem(0, new QStandardItem(scene.model.item(0)->text()));
            scene.view.reset();
        });
        QSignalSpy renamed(&scene.delegate, &ListViewDelegate::textChanged);
        scene.view.edit(scene.index());
        NoReturnTextEdit *editor = scene.editor();
        QVERIFY(editor);
        editor->setPlainText(QStringLiteral("New name"));
        LogCapture log;
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!scene.editor());
        QCOMPARE(renamed.count(), 1);
        // Qt logs a warning when a view is asked to close an editor it no longer knows, so a
        // second close would show up here even though nothing else looks wrong.
        for (const LogCapture::Line &line : log.entries())
            QVERIFY2(line.type < QtWarningMsg, qPrintable(line.message));
    }

    // The editor starts with the name, all of it selected and nothing to undo, also when the row
    // changes while it is open (the view then fills the editor again).
    void editorHoldsTheNameOnce()
    {
        EditScene scene;
        QVERIFY(QTest::qWaitForWindowExposed(&scene.view));
        scene.view.edit(scene.index());
        NoReturnTextEdit *editor = scene.editor();
        QVERIFY(editor);
        QCOMPARE(editor->textCursor().selectedText(), QStringLiteral("Old name"));
        // Filling the editor must not count as an edit, or undo would take the name away and leave
        // the field empty.
        QVERIFY(!editor->document()->isUndoAvailable());

        // Changes the row without touching its name. The view hears that the row's data changed
        // and passes it to the open editor again, which must neither double the text nor lose the
        // selection.
        scene.model.item(0)->setToolTip(QStringLiteral("changed while editing"));
        QCOMPARE(editor->toPlainText(), QStringLiteral("Old name"));
        QCOMPARE(editor->textCursor().selectedText(), QStringLiteral("Old name"));
        QVERIFY(!editor->document()->isUndoAvailable());
    }

    void setModelDataCleansTheName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: nothing stored, nothing announced

        const QString x127(127, QLatin1Char('x'));
        const QString x128(128, QLatin1Char('x'));
        // One character that takes two UTF-16 units in a QString, so a cut by length can fall
        // between its halves.
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("one line") << "Survival" << "Survival";
        QTest::newRow("line breaks become spaces") << "My\nNew\nPack" << "My New Pack";
        QTest::newRow("leading and trailing white space") << "  Pack \t\n" << "Pack";
        QTest::newRow("only white space") << " \n\t " << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("200 characters") << QString(200, QLatin1Char('x')) << x128;
        QTest::newRow("128 characters") << x128 << x128;
        // The first 128 units end in the space, which must go too, so white space is trimmed after
        // the cut as well.
        QTest::newRow("cut before a space") << x127 + QStringLiteral(" more") << x127;
        // The first half of the pair would be unit 128 and the second half is cut off, so the
        // whole character is dropped and 127 units remain.
        QTest::newRow("cut inside a surrogate pair") << x127 + smile + QStringLiteral("more") << x127;
        // Here 126 + 2 = 128, so the pair just fits and is kept whole.
        QTest::newRow("surrogate pair before the cut") << QString(126, QLatin1Char('x')) + smile + QStringLiteral("more")
                                                       << QString(126, QLatin1Char('x')) + smile;
    }

    void setModelDataCleansTheName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QStringLiteral("Old name")));
        ListViewDelegate delegate;
        QSignalSpy renamed(&delegate, &ListViewDelegate::textChanged);
        NoReturnTextEdit editor;
        editor.setPlainText(typed);

        // Called directly, without a view, so that only the cleaning and storing of the text is
        // tested.
        delegate.setModelData(&editor, &model, model.index(0, 0));
        // A name with nothing left after cleaning is ignored: the old one stays and no signal is
        // sent.
        if (stored.isEmpty()) {
            QCOMPARE(model.item(0)->text(), QStringLiteral("Old name"));
            QCOMPARE(renamed.count(), 0);
            return;
        }
        QCOMPARE(model.item(0)->text(), stored);
        QCOMPARE(renamed.count(), 1);
        QCOMPARE(renamed.first(), (QVariantList{QStringLiteral("Old name"), stored}));
    }

    // The instance list renames the instance through the edit role.
    void setModelDataRenamesTheInstance()
    {
        InstanceList *list = oneInstanceList("name=Old\n");
        QVERIFY(list);
        ListViewDelegate delegate;
        QSignalSpy renamed(&delegate, &ListViewDelegate::textChanged);
        NoReturnTextEdit editor;
        editor.setPlainText(QStringLiteral(" New\nname "));

        delegate.setModelData(&editor, list, list->index(0));
        // Asks the instance itself and not the model, so the name has to get through the list to
        // the object behind the row.
        QCOMPARE(list->instanceAt(0)->instanceName(), QStringLiteral("New name"));
        QCOMPARE(renamed.first(), (QVariantList{QStringLiteral("Old"), QStringLiteral("New name")}));
    }
};

// Provides the main function with a QApplication, which the fonts, styles and widgets above need.
// The moc file is included below because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(ListViewDelegateTest)
#include "ListViewDelegateTest.moc"
