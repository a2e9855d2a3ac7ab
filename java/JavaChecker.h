#pragma once

#include "core/tasks/Task.h"
#include "java/JavaVersionInfo.h"

#include <QByteArray>
#include <QMetaType>
#include <QProcess>
#include <QString>
#include <QTimer>

// Finds out whether a java executable works and what it is: runs it on our "JavaCheck.jar",
// which prints the JVM's "os.arch", "java.version" and "java.vendor" as key=value lines, and
// reports one Result. The task always succeeds; the outcome is the result's validity. A
// checker destroyed while its process runs kills the process and waits for it.
class JavaChecker : public Task {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<JavaChecker>;

    struct Result {
        enum class Validity {
            Errored = 0,     // did not start, crashed, was killed or exited with code 1
            InvalidData = 1, // ran but did not print all three keys
            Valid = 2,
        };

        QString path;
        int id = 0;
        QString architecture;     // "64" or "32"
        QString realArchitecture; // "os.arch" as printed
        JavaVersionInfo version;
        QString vendor;
        QString standardOutput;
        QString standardError; // or why the process could not start
        bool is64Bit = false;
        Validity validity = Validity::Errored;
    };

    // The name of the checker program in the "jars" folders.
    static QString jarFileName();
    static constexpr int defaultTimeLimitMs = 15000;
    // Each output channel keeps at most this much; a program that prints more is no Java of use.
    static constexpr qsizetype outputLimitBytes = 1 << 20;

    // The argument text is split like a command line. Memory sizes are in MiB; 0 adds no option,
    // and neither does a PermGen size of 64, the JVMs' own default.
    JavaChecker(QString path, QString arguments, int minMemory, int maxMemory, int permGen, int id);
    ~JavaChecker() override;

    // How long one run may take before its process is killed.
    void setTimeLimit(int milliseconds);

signals:
    // Once per run, before the task ends.
    void checkFinished(const JavaChecker::Result &result);

protected:
    void executeTask() override;

private slots:
    void timeout();
    void processFinished(int exitCode, QProcess::ExitStatus status);
    void processError(QProcess::ProcessError error);
    void stdoutReady();
    void stderrReady();

private:
    QStringList processArguments(const QString &jarPath) const;
    Result startResult() const;
    void releaseProcess();
    void report(const Result &result);

    QProcess *m_process = nullptr; // owned; the running checker program
    QTimer m_killTimer;
    QByteArray m_stdout;
    QByteArray m_stderr;
    QString m_path;
    QString m_arguments;
    int m_minMemory;
    int m_maxMemory;
    int m_permGen;
    int m_id;
    int m_timeLimitMs = defaultTimeLimitMs;
    bool m_reported = false;
};

Q_DECLARE_METATYPE(JavaChecker::Result)
