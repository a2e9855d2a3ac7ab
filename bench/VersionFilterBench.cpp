/*
 * Builds a list of made-up versions in memory and times a search over it in two ways: setSearch on
 * a bare VersionProxyModel, then key events sent to the search box of a VersionSelectWidget. Both
 * passes read the same BenchVersionList and grow the text by one character per sample, so the
 * difference between their figures is what the widget adds. Figures gathers the samples of a pass
 * and reduces them to a median and a maximum. Clearing the search between rounds is not timed.
 */
#include "meta/BaseVersionList.h"
#include "ui/widgets/versions/VersionListView.h"
#include "ui/widgets/versions/VersionProxyModel.h"
#include "ui/widgets/versions/VersionSelectWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextStream>

#include <algorithm>

// The version picker over a game-version list of N entries: types a search text into its search
// box one character at a time, and times each keystroke from the key press until the view has
// taken the new rows and painted them. First the same text goes to the bare proxy, which times
// the refiltering alone. Each text is typed five times over, the box cleared in between.

namespace {

class BenchVersion : public BaseVersion {
public:
    BenchVersion(QString name, QString type) : m_name(std::move(name)), m_type(std::move(type)) {}
    QString versionId() const override { return m_name; }
    QString displayName() const override { return m_name; }
    QString typeText() const override { return m_type; }

private:
    QString m_name;
    QString m_type;
};

// Releases, snapshots and pre-releases, as a metadata list holds them: newest first, with a
// release time as the sort key and every hundredth release recommended.
class BenchVersionList : public BaseVersionList {
public:
    explicit BenchVersionList(int count)
    {
        m_versions.reserve(count);
        for (int i = 0; i < count; ++i) {
            // Each block of 200 rows shares one minor number. Row 4012 gives minor 20 and patch
            // 12, and as 4012 % 4 is 0 it is the release "1.20.12"; row 4010 becomes
            // "1.20.10-pre7" and row 4001 the snapshot "30w01a".
            const int minor = i / 200;
            const int patch = i % 200;
            QString name;
            QString type;
            // 200 is a multiple of 4, so a patch number has the same kind in every block, and
            // releases only have patches 0, 4, 8 and so on.
            switch (i % 4) {
            case 0:
                name = QStringLiteral("1.%1.%2").arg(minor).arg(patch);
                type = QStringLiteral("release");
                break;
            case 1:
                name = QStringLiteral("%1w%2a").arg(10 + minor).arg(patch, 2, 10, QLatin1Char('0'));
                type = QStringLiteral("snapshot");
                break;
            case 2:
                name = QStringLiteral("1.%1.%2-pre%3").arg(minor).arg(patch).arg(i % 7 + 1);
                type = QStringLiteral("snapshot");
                break;
            default:
                name = QStringLiteral("1.%1.%2-rc%3").arg(minor).arg(patch).arg(i % 3 + 1);
                type = QStringLiteral("snapshot");
                break;
            }
            m_versions.append(std::make_shared<BenchVersion>(name, type));
            m_times.append(qint64(1262304000) + qint64(i) * 3600);
        }
    }

    // The rows exist once the constructor is done and isReady is true from then on, so there is
    // nothing to load and the task is null.
    Task::Ptr createLoadTask(bool) override { return {}; }
    bool isReady() const override { return true; }
    BaseVersion::Ptr versionAt(int row) const override { return m_versions.at(row); }
    int versionCount() const override { return int(m_versions.size()); }
    QList<int> supportedRoles() const override
    {
        return {BaseVersionRole, VersionRole, VersionIdRole, RecommendedRole, TypeRole, SortRole};
    }
    // The rows are built in their final order and never replaced, so sorting and updating do
    // nothing.
    void sortList() override {}
    void updateListData(QList<BaseVersion::Ptr>) override {}

    QVariant data(const QModelIndex &index, int role) const override
    {
        // The row is checked here because QList::at below requires an index within the list.
        if (!index.isValid() || index.row() >= versionCount())
            return {};
        const int row = index.row();
        switch (role) {
        case RecommendedRole:
            // Releases sit on the rows divisible by 4, so a step of 400 rows is a step of 100
            // releases.
            return row % 400 == 0;
        case SortRole:
            return m_times.at(row);
        default:
            return BaseVersionList::data(index, role);
        }
    }

private:
    QList<BaseVersion::Ptr> m_versions;
    QList<qint64> m_times;
};

struct Figures {
    QList<double> samples; // milliseconds per keystroke

    void add(const QElapsedTimer &timer) { samples.append(double(timer.nsecsElapsed()) / 1e6); }
    // Sorts a copy, so the samples keep their order. An even number takes the mean of the two
    // middle values: six characters typed five times give 30 samples, and the result is the mean
    // of sorted positions 14 and 15. Needs at least one sample, as max does; the check for an
    // empty text ensures it.
    double median() const
    {
        QList<double> sorted = samples;
        std::sort(sorted.begin(), sorted.end());
        const qsizetype mid = sorted.size() / 2;
        return sorted.size() % 2 ? sorted.at(mid) : (sorted.at(mid - 1) + sorted.at(mid)) / 2;
    }
    double max() const { return *std::max_element(samples.cbegin(), samples.cend()); }
};

// sendEvent delivers before it returns and does not take ownership, so the events can live on the
// stack. What the target does later, such as painting, still needs processEvents.
void sendKey(QWidget *target, int key, const QString &text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

constexpr int versionFilterRounds = 5;

} // namespace

int versionFilterBench(int argc, char **argv)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Starts as true because N may be left out; only a given N that fails to parse turns it false.
    bool isNumber = true;
    const int count = argc > 2 ? QByteArray(argv[2]).toInt(&isNumber) : 10000;
    // No generated version is called exactly "1.20.1", since patch 1 falls on a snapshot row; the
    // text is the start of longer names such as "1.20.12".
    const QString text = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("1.20.1");
    if (!isNumber || count <= 0 || argc > 4 || text.isEmpty()) {
        err << "usage: veltrane_bench version-filter [N [TEXT]]\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // An argument count of 1 keeps the bench's own arguments from Qt. QApplication holds a
    // reference to this variable, so it must outlive `app`.
    int appArgc = 1;
    QApplication app(appArgc, argv);
    BenchVersionList list(count);

    Figures refilter;
    {
        VersionProxyModel proxy;
        proxy.setSourceModel(&list);
        QElapsedTimer timer;
        for (int round = 0; round < versionFilterRounds; ++round) {
            for (qsizetype typed = 1; typed <= text.size(); ++typed) {
                timer.start();
                proxy.setSearch(text.left(typed));
                refilter.add(timer);
            }
            proxy.setSearch(QString());
        }
    }

    VersionSelectWidget picker;
    picker.resize(800, 600);
    picker.attachVersionList(&list);
    picker.show();
    // Handles the events of the first show now, so that the first keystroke is not charged for
    // them.
    QCoreApplication::processEvents();
    QLineEdit *search = picker.searchBox();
    search->setFocus();
    Figures keystroke;
    int shownRows = 0;
    QElapsedTimer timer;
    for (int round = 0; round < versionFilterRounds; ++round) {
        for (const QChar character : text) {
            timer.start();
            // The line edit inserts the event's text; the key code matches Qt::Key for digits and
            // the period.
            sendKey(search, character.unicode(), QString(character));
            QCoreApplication::processEvents();
            keystroke.add(timer);
        }
        // Must be read before the box is cleared, which brings the full list back.
        shownRows = picker.proxyModel()->rowCount();
        // Select all and Backspace empty the box in one edit, so the next round starts again from
        // the unfiltered list.
        sendKey(search, Qt::Key_A, QString(), Qt::ControlModifier);
        sendKey(search, Qt::Key_Backspace, QString());
        QCoreApplication::processEvents();
    }
    if (search->text() != QString() || shownRows == 0) {
        err << "The search did not narrow the list as typed\n";
        return 1;
    }

    out << "version-filter: " << count << " versions, \"" << text << "\" typed " << versionFilterRounds
        << " times (" << shownRows << " rows left)\n";
    out << QStringLiteral("  refilter:  median %1 ms, max %2 ms\n")
               .arg(refilter.median(), 0, 'f', 2)
               .arg(refilter.max(), 0, 'f', 2);
    out << QStringLiteral("  keystroke: median %1 ms, max %2 ms\n")
               .arg(keystroke.median(), 0, 'f', 2)
               .arg(keystroke.max(), 0, 'f', 2);
    return 0;
}
