#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class LaunchFixture;

// What one run of the program under the driver came to.
struct RoadOutcome {
    bool ended = false;
    int exitCode = -1;
    QStringList report;
    QByteArray output;

    bool passed() const { return ended && exitCode == 0 && !report.isEmpty() && report.last() == "done"; }
    QString describe() const;
};

// A child that ends with the test, even when the test itself is killed at its time limit.
void roadTiedToTest(QProcess &process);

// One run of the road program (the program with the driver built in) under an X server of its
// own, for the road tests.
namespace RoadRun {

// The data folder: the loopback server as the source of metadata, libraries and assets, the
// machine's JDK, the console opening with each launch, the settings given over these, no
// instance yet and, with an account, one offline player.
bool prepareDataFolder(LaunchFixture &fixture, const QString &data, const QVariantMap &settings, bool withAccount);

// Runs the program on the data folder with the script, its screenshots going to shots, with
// the environment's values added ("ROAD_SCREEN" sizes the X server's screen). Each "mark <word>"
// step the script passes is handed to onMark while the program runs. A run that takes longer
// than timeoutMs is ended.
RoadOutcome drive(const QString &data, const QString &scriptPath, const QString &shots,
                  const QVariantMap &environment, const std::function<void(const QString &word)> &onMark = {},
                  int timeoutMs = 55000);

// The processes still using the data folder after a run, each then ended, so one failed run
// does not hold the next one's files; empty when the run left nothing behind.
QList<qint64> leftOver(const QString &data);

// The folder for the screenshots of one row of a road test.
QString shotsFolder(const QString &root, const QString &pass);

} // namespace RoadRun
