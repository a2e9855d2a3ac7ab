/*
 * Checks a list model that holds log lines under two bounds, a number of lines and a number of
 * characters. Past a bound the model either drops its oldest lines or, when told to stop, ends
 * with an overflow message and takes no more until it is cleared. The cases set limits, add lines
 * and compare the rows, the signals or the plain text. In many of them a QAbstractItemModelTester
 * watches the model, so a row change announced wrongly fails the case even if the final rows are
 * right. Cases that need a model build their own, so no state passes between them.
 */
#include "core/logs/LogModel.h"

#include <QAbstractItemModelTester>
#include <QTest>
#include <QSignalSpy>

#include <algorithm>
#include <limits>

namespace {

// Reads the rows through the public index and data calls, so the order is the one a view would
// see, oldest first, wherever the model keeps the lines inside.
QStringList rows(const LogModel &model)
{
    QStringList lines;
    for (int row = 0; row < model.rowCount(); ++row)
        lines.append(model.index(row).data().toString());
    return lines;
}

int levelAt(const LogModel &model, int row)
{
    return model.index(row).data(LogModel::LevelRole).toInt();
}

// The lines all get the level Info, so a different level at the end must come from the model
// itself, as with the overflow message.
void addLines(LogModel &model, const QStringList &lines)
{
    for (const QString &line : lines)
        model.addLine(MessageLevel::Info, line);
}

} // namespace

class LogModelTest : public QObject {
    Q_OBJECT

private slots:
    void keepsNewestOrStopsOnOverflow_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<qint64>("characters"); // each line counts its length and a line feed
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<int>("lastLevel");
        const QStringList abcd{"a", "b", "c", "d"};
        const int info = MessageLevel::Info;
        const int fatal = MessageLevel::Fatal;
        // The default character limit is far more than these short lines need, so in the rows that
        // use it the line limit alone decides.
        const qint64 plenty = LogModel::defaultCharacterLimit;
        QTest::newRow("room left") << 10 << plenty << false << abcd << abcd << info;
        QTest::newRow("full drops the oldest")
            << 3 << plenty << false << abcd << QStringList{"b", "c", "d"} << info;
        // Seven lines go through three places, so the oldest line's place is reused more than once
        // and the rows must still come out in order.
        QTest::newRow("full wraps twice")
            << 3 << plenty << false << QStringList{"a", "b", "c", "d", "e", "f", "g"}
            << QStringList{"e", "f", "g"} << info;
        // The message takes one of the three places itself, so just two of the added lines remain.
        // OVERFLOW is the model's default text, as this test sets none.
        QTest::newRow("stop ends with the overflow message")
            << 3 << plenty << true << abcd << QStringList{"a", "b", "OVERFLOW"} << fatal;
        QTest::newRow("stop with limit one")
            << 1 << plenty << true << abcd << QStringList{"OVERFLOW"} << fatal;
        QTest::newRow("stop with room left") << 10 << plenty << true << abcd << abcd << info;

        // Lines cost their length plus one: aaaa and bb take 5 + 3 = 8 and fit, cc makes 11 and
        // pushes out aaaa, then d brings the remaining 6 back to 8. The limit is written as
        // qint64(8) because Qt Test wants a value of the column's exact type.
        QTest::newRow("characters drop the oldest")
            << 10 << qint64(8) << false << QStringList{"aaaa", "bb", "cc", "d"}
            << QStringList{"bb", "cc", "d"} << info;
        // The three short lines take 6 and the new one 7, together 13. Dropping a and b still
        // leaves 9, so c has to go as well.
        QTest::newRow("characters drop several at once")
            << 10 << qint64(8) << false << QStringList{"a", "b", "c", "dddddd"} << QStringList{"dddddd"}
            << info;
        // The newest line costs 6 against a limit of 3 and stays all the same, so the limit can be
        // exceeded by a single line.
        QTest::newRow("line longer than the character limit is kept alone")
            << 10 << qint64(3) << false << QStringList{"a", "bcdef"} << QStringList{"bcdef"} << info;
        QTest::newRow("exactly the character limit")
            << 10 << qint64(8) << false << QStringList{"aaa", "bbb"} << QStringList{"aaa", "bbb"} << info;
        // The message costs 9, so after a with 2 the total is 11. Taking b as well would make 13
        // and leave no room for the message within 12, so the log stops there although the lines
        // alone would fit.
        QTest::newRow("stop leaves room for the overflow message")
            << 10 << qint64(12) << true << QStringList{"a", "b", "c"} << QStringList{"a", "OVERFLOW"}
            << fatal;
        // Once stopped, the model also turns away c and d, however short they are.
        QTest::newRow("stop on characters takes no more lines")
            << 10 << qint64(12) << true << QStringList{"a", "bbbbbbbbbbbb", "c", "d"}
            << QStringList{"a", "OVERFLOW"} << fatal;
    }

    void keepsNewestOrStopsOnOverflow()
    {
        QFETCH(int, limit);
        QFETCH(qint64, characters);
        QFETCH(bool, stop);
        QFETCH(QStringList, added);
        QFETCH(QStringList, held);
        LogModel model;
        // The tester checks the model on each of its signals and reports a broken rule as a
        // failure of this test. It is declared after the model, so it is destroyed first.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setLineLimit(limit);
        model.setCharacterLimit(characters);
        model.setStopOnOverflow(stop);
        addLines(model, added);
        QCOMPARE(rows(model), held);
        // QTEST fetches the column by the type of its first argument, so the level is cast to the
        // int that the column was declared with.
        QTEST(int(model.previousLevel()), "lastLevel");
        // The dump ends each line with a line feed, which is the same sum the character count
        // keeps.
        QCOMPARE(model.characterCount(), model.plainTextDump().size());
    }

    void cutsLongLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("held");
        const qsizetype longest = LogModel::maxLineLength;
        const QString marker = LogModel::lineCutMarker.toString();
        const QString fits(longest, u'x');
        QTest::newRow("at the limit") << fits << fits;
        // The marker counts toward the limit: the text is cut by the marker's length, so the held
        // line is exactly as long as the limit.
        QTest::newRow("one past the limit") << fits + u'y' << fits.left(longest - marker.size()) + marker;
        QTest::newRow("64K characters")
            << QString(65536, u'z') << QString(longest - marker.size(), u'z') + marker;
        // A character beyond the basic plane across the cut goes whole.
        const QString pair = QStringLiteral("\U0001F600");
        // In UTF-16 the character takes two units, here the last before the cut and the first
        // after it. Both go, so the held line is one unit shorter than the limit. The ten letters
        // behind it make the line too long only while the marker has fewer than 11 units.
        const QString beforePair(longest - marker.size() - 1, u'x');
        QTest::newRow("surrogate pair across the cut")
            << beforePair + pair + QString(10, u'x') << beforePair + marker;
    }

    void cutsLongLines()
    {
        QFETCH(QString, line);
        LogModel model;
        model.addLine(MessageLevel::Info, line);
        QTEST(model.index(0).data().toString(), "held");
    }

    void thousandLongLinesStayWithinTheLimits()
    {
        LogModel model;
        // The line limit is set far above the 1000 lines added, which leaves the character limit
        // as the bound to watch.
        model.setLineLimit(100000);
        model.setStopOnOverflow(false);
        const QString line(65536, u'x');
        for (int i = 0; i < 1000; ++i)
            model.addLine(MessageLevel::Info, line);
        QVERIFY(model.characterCount() <= model.characterLimit());
        // An empty model would also satisfy the check above, and the last row is read next.
        QVERIFY(model.rowCount() > 0);
        QCOMPARE(model.index(model.rowCount() - 1).data().toString().size(), LogModel::maxLineLength);
    }

    void lowerCharacterLimitKeepsNewestLines()
    {
        LogModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        addLines(model, {"aaa", "bbb", "cccccc"});
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // The lines cost 4, 4 and 7, in all 15. Dropping aaa leaves 11, so bbb goes too, and both
        // leave in one removal signal.
        model.setCharacterLimit(8);
        QCOMPARE(rows(model), QStringList{"cccccc"});
        QCOMPARE(removed.count(), 1);
        // The newest line stays even when it alone is too long.
        model.setCharacterLimit(2);
        QCOMPARE(rows(model), QStringList{"cccccc"});
        // Six letters and a line feed, still counted in full although the limit is now 2.
        QCOMPARE(model.characterCount(), 7);
    }

    void announcesRemovalThenInsertionWhenFull()
    {
        LogModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setLineLimit(3);
        addLines(model, {"a", "b", "c"});
        // The spies start after the model is full, so they record the signals of the fourth line
        // alone.
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.addLine(MessageLevel::Warning, "d");
        QCOMPARE(removed.count(), 1);
        // The signal's arguments are the parent, the first row and the last row, so this is a
        // removal of row 0 alone.
        QCOMPARE(removed.at(0).at(1).toInt(), 0);
        QCOMPARE(removed.at(0).at(2).toInt(), 0);
        QCOMPARE(inserted.count(), 1);
        // Row 2 proves the order: with the oldest line gone first, two rows are left and the new
        // one comes after them. Inserting before removing would have announced row 3.
        QCOMPARE(inserted.at(0).at(1).toInt(), 2);
        QCOMPARE(inserted.at(0).at(2).toInt(), 2);
    }

    void dropsLinesWhileSuspended()
    {
        LogModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.suspend(true);
        model.addLine(MessageLevel::Info, "lost");
        // Lines that arrive while suspended are lost, not held back for later, and no signal is
        // sent for them.
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(inserted.count(), 0);
        model.suspend(false);
        model.addLine(MessageLevel::Info, "kept");
        QCOMPARE(rows(model), QStringList{"kept"});
    }

    void givesLevelAndTextByRole()
    {
        LogModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.addLine(MessageLevel::Error, "broken");
        // The plain number pins the value of the enumerator, so reordering the levels fails here.
        QCOMPARE(levelAt(model, 0), 9);
        QCOMPARE(model.index(0).data(Qt::EditRole).toString(), QStringLiteral("broken"));
        QVERIFY(!model.index(0).data(Qt::ToolTipRole).isValid());
        // The model has one row, so the sibling in row 1 is an invalid index and must give no
        // data.
        QVERIFY(!model.data(model.index(0).sibling(1, 0), Qt::DisplayRole).isValid());
        // A flat list has no children, so a valid parent must report no rows; otherwise a view
        // could take it for a tree.
        QCOMPARE(model.rowCount(model.index(0)), 0);
    }

    void previousLevelOfAnEmptyModelIsUnknown()
    {
        LogModel model;
        QCOMPARE(model.previousLevel(), MessageLevel::Unknown);
        model.addLine(MessageLevel::StdErr, "x");
        QCOMPARE(model.previousLevel(), MessageLevel::StdErr);
        model.clear();
        QCOMPARE(model.previousLevel(), MessageLevel::Unknown);
    }

    void dumpsPlainText_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QStringList{} << QString();
        QTest::newRow("two lines") << QStringList{"x", "y"} << "x\ny\n";
        // Five lines against a limit of 3 leave the last three, and the dump must start at the
        // oldest held line even after places were reused.
        QTest::newRow("after wrapping") << QStringList{"1", "2", "3", "4", "5"} << "3\n4\n5\n";
    }

    void dumpsPlainText()
    {
        QFETCH(QStringList, lines);
        LogModel model;
        model.setLineLimit(3);
        addLines(model, lines);
        QTEST(model.plainTextDump(), "text");
    }

    void clearEmptiesTheModel()
    {
        LogModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // With a limit of 2 the third line replaces the first, so clear meets a model that has
        // already wrapped. The limit survives clearing, as the lines added afterwards show.
        model.setLineLimit(2);
        addLines(model, {"a", "b", "c"});
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.clear();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.rowCount(), 0);
        addLines(model, {"d", "e", "f"});
        QCOMPARE(rows(model), (QStringList{"e", "f"}));
    }

    void changingTheLimitKeepsNewestLines_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("newLimit");
        QTest::addColumn<int>("removedRows");
        QTest::newRow("lower below the count") << 10 << 6 << 4 << 2;
        QTest::newRow("lower above the count") << 10 << 6 << 8 << 0;
        QTest::newRow("raise") << 10 << 6 << 20 << 0;
        QTest::newRow("raise a wrapped ring") << 4 << 7 << 6 << 0;
        QTest::newRow("lower a wrapped ring") << 4 << 7 << 2 << 2;
        QTest::newRow("lower a full ring in place") << 4 << 4 << 3 << 1;
        QTest::newRow("same limit") << 5 << 3 << 5 << 0;
        QTest::newRow("zero is taken as one") << 5 << 3 << 0 << 2;
        QTest::newRow("negative is taken as one") << 5 << 3 << -7 << 2;
        // Holding space for every line up front made this throw std::bad_alloc.
        QTest::newRow("largest int is clamped") << 5 << 3 << std::numeric_limits<int>::max() << 0;
    }

    void changingTheLimitKeepsNewestLines()
    {
        QFETCH(int, limit);
        QFETCH(int, added);
        QFETCH(int, newLimit);
        QFETCH(int, removedRows);
        LogModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setLineLimit(limit);
        QStringList lines;
        for (int i = 0; i < added; ++i)
            lines.append(QString::number(i));
        addLines(model, lines);
        const QStringList before = rows(model);

        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.setLineLimit(newLimit);

        // The expected limit is clamped by the same constants as in the model, so 0 and -7 become
        // the lowest limit and the largest int the highest.
        const int effectiveLimit = std::clamp(newLimit, LogModel::minLineLimit, LogModel::maxLineLimit);
        QCOMPARE(model.lineLimit(), effectiveLimit);
        QCOMPARE(rows(model), before.mid(removedRows));
        // All dropped rows go in one signal covering 0 to removedRows - 1, and a change that drops
        // none must send no removal.
        QCOMPARE(removed.count(), removedRows > 0 ? 1 : 0);
        if (removedRows > 0) {
            QCOMPARE(removed.at(0).at(1).toInt(), 0);
            QCOMPARE(removed.at(0).at(2).toInt(), removedRows - 1);
        }

        // The ring goes on working at its new size.
        addLines(model, {"x", "y", "z"});
        const QStringList after = (before.mid(removedRows) + QStringList{"x", "y", "z"});
        QCOMPARE(rows(model), after.mid(std::max(0, int(after.size()) - effectiveLimit)));
    }

    void keepsTheViewChoices()
    {
        LogModel model;
        // These checks pin the defaults of a new model: wrapping and colours on, not suspended,
        // 1000 lines.
        QVERIFY(model.wrapLines());
        QVERIFY(model.colorLines());
        QVERIFY(!model.isSuspended());
        QCOMPARE(model.lineLimit(), 1000);
        model.setLineWrap(false);
        model.setColorLines(false);
        QVERIFY(!model.wrapLines());
        QVERIFY(!model.colorLines());
    }

    void customOverflowMessage()
    {
        LogModel model;
        model.setLineLimit(2);
        model.setStopOnOverflow(true);
        model.setOverflowMessage("Too much output.");
        addLines(model, {"a", "b", "c"});
        // With a limit of 2 the message takes the second place, so b is not held. The extra
        // parentheses keep the macro from splitting the list at its comma.
        QCOMPARE(rows(model), (QStringList{"a", "Too much output."}));
        QCOMPARE(levelAt(model, 1), int(MessageLevel::Fatal));
        // A cleared log takes lines again.
        model.clear();
        addLines(model, {"d"});
        QCOMPARE(rows(model), QStringList{"d"});
    }

    // Names match without regard to case but must match whole: a leading blank gives Unknown,
    // since nothing is trimmed. Critical is another name for Error.
    void levelFromName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("level");
        QTest::newRow("warn") << "warn" << int(MessageLevel::Warning);
        QTest::newRow("Warning") << "Warning" << int(MessageLevel::Warning);
        QTest::newRow("WARNING") << "WARNING" << int(MessageLevel::Warning);
        QTest::newRow("critical") << "critical" << int(MessageLevel::Error);
        QTest::newRow("launcher") << "Launcher" << int(MessageLevel::Launcher);
        QTest::newRow("fatal") << "FATAL" << int(MessageLevel::Fatal);
        QTest::newRow("raw output has no name") << "StdOut" << int(MessageLevel::Unknown);
        QTest::newRow("empty") << "" << int(MessageLevel::Unknown);
        QTest::newRow("surrounding blanks") << " INFO" << int(MessageLevel::Unknown);
    }

    void levelFromName()
    {
        QFETCH(QString, name);
        QTEST(int(MessageLevel::fromName(name)), "level");
    }
};

QTEST_GUILESS_MAIN(LogModelTest)
#include "LogModelTest.moc"
