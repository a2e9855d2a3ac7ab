/*
 * Learns the version, vendor and architecture of a Java program by running it with a checker jar
 * and reading the key=value lines it prints. executeTask() starts the process and a kill timer,
 * and from then on the process's signals drive the work: output is gathered in bounded buffers
 * until the end, or a failed start, yields a Result. Outcomes go through report(), which fires
 * once per run and ends the task as succeeded even when the check failed, so listeners must look
 * at the Result itself.
 */
#include "java/JavaChecker.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "core/text/CommandLine.h"
#include "java/JavaUtils.h"

#include <QDebug>
#include <QHash>
#include <QMetaEnum>

#include <utility>

namespace {

// What the checker program printed, key to value; a later line replaces an earlier one.
QHash<QString, QString> readProperties(const QString &output)
{
    QHash<QString, QString> properties;
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.contains(QLatin1String("/bedrock/strata")))
            continue;
        // Neither side is trimmed: "os.arch = amd64" names the key "os.arch ".
        const QStringList parts = line.split(QLatin1Char('='), Qt::SkipEmptyParts);
        // Lines need exactly one key and one value: "java.version=17.0.1" is kept, while "key="
        // gives one part and "a=b=c" three, so both are ignored.
        if (parts.size() == 2)
            properties.insert(parts.at(0), parts.at(1));
    }
    return properties;
}

// The match is exact and case-sensitive; a name not listed here is later shown as "32".
bool is64BitArchitecture(const QString &arch)
{
    static const QStringList names{
        QStringLiteral("x86_64"),  QStringLiteral("amd64"),   QStringLiteral("aarch64"), QStringLiteral("arm64"),
        QStringLiteral("riscv64"), QStringLiteral("ppc64le"), QStringLiteral("ppc64"),
    };
    return names.contains(arch);
}

// Appends what came, up to the limit; the rest is read and dropped so the pipe keeps flowing.
void appendBounded(QByteArray &buffer, const QByteArray &data)
{
    const qsizetype room = JavaChecker::outputLimitBytes - buffer.size();
    if (room > 0)
        buffer.append(data.left(room));
}

QString decoded(const QByteArray &bytes)
{
    // Without carriage returns, Windows line ends look the same as others in the result texts and
    // the log.
    return QString::fromLocal8Bit(bytes).remove(QLatin1Char('\r'));
}

} // namespace

QString JavaChecker::jarFileName()
{
    return QStringLiteral("JavaCheck.jar");
}

JavaChecker::JavaChecker(QString path, QString arguments, int minMemory, int maxMemory, int permGen, int id)
    : Task(true),
      m_path(std::move(path)),
      m_arguments(std::move(arguments)),
      m_minMemory(minMemory),
      m_maxMemory(maxMemory),
      m_permGen(permGen),
      m_id(id)
{
    m_killTimer.setSingleShot(true);
    connect(&m_killTimer, &QTimer::timeout, this, &JavaChecker::timeout);
}

JavaChecker::~JavaChecker()
{
    if (m_process) {
        // The process must not report into a checker that is going away.
        disconnect(m_process, nullptr, this, nullptr);
        delete m_process; // kills a running program and waits for it
    }
}

// Takes effect at the next executeTask(); a timer already running keeps its old limit.
void JavaChecker::setTimeLimit(int milliseconds)
{
    m_timeLimitMs = milliseconds;
}

void JavaChecker::executeTask()
{
    // Clearing the buffers and the reported flag lets the same checker run again without old
    // output or a suppressed report.
    m_stdout.clear();
    m_stderr.clear();
    m_reported = false;

    const AppServices *services = AppServices::instance();
    const QString jar = services ? services->findJarFile(jarFileName()) : QString();
    if (jar.isEmpty()) {
        qDebug() << "Java checker library could not be found. Please check your installation.";
        // The run still ends, so a detection or launch waiting for it goes on.
        Result result = startResult();
        result.standardError = tr("Java checker library could not be found. Please check your installation.");
        report(result);
        return;
    }

    // A process left from an earlier run is cut off before the pointer is replaced, so its late
    // signals cannot end the new run.
    releaseProcess();
    m_process = new QProcess(this);
    const QStringList arguments = processArguments(FS::localEncodingSafePath(jar));
    m_process->setProgram(m_path);
    m_process->setArguments(arguments);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setProcessEnvironment(JavaUtils::sanitizedProcessEnvironment());
    qDebug().noquote() << "Running java checker:" << m_path << arguments.join(QLatin1Char(' '));

    connect(m_process, &QProcess::finished, this, &JavaChecker::processFinished);
    connect(m_process, &QProcess::errorOccurred, this, &JavaChecker::processError);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &JavaChecker::stdoutReady);
    connect(m_process, &QProcess::readyReadStandardError, this, &JavaChecker::stderrReady);

    // The timer starts before the process because a failed start may be signalled from within
    // start(). Its handler stops the timer, which would otherwise be started afterwards and run on
    // for nothing.
    m_killTimer.start(m_timeLimitMs);
    m_process->start(QIODevice::ReadWrite);
}

// Memory options follow the custom arguments, so for a repeated option such as -Xmx the value from
// here wins. The jar comes last, as Java hands whatever follows it to the program. A minimum of
// 512 and a maximum of 1024 give "-Xms512m -Xmx1024m -jar" and the path; 0 leaves an option out.
QStringList JavaChecker::processArguments(const QString &jarPath) const
{
    QStringList arguments = StringUtils::splitArguments(m_arguments);
    if (m_minMemory != 0)
        arguments.append(QStringLiteral("-Xms%1m").arg(m_minMemory));
    if (m_maxMemory != 0)
        arguments.append(QStringLiteral("-Xmx%1m").arg(m_maxMemory));
    // Both 0 and 64 add no option; 128 adds "-XX:PermSize=128m".
    if (m_permGen != 0 && m_permGen != 64)
        arguments.append(QStringLiteral("-XX:PermSize=%1m").arg(m_permGen));
    arguments.append(QStringLiteral("-jar"));
    arguments.append(jarPath);
    return arguments;
}

JavaChecker::Result JavaChecker::startResult() const
{
    Result result;
    result.path = m_path;
    result.id = m_id;
    return result;
}

void JavaChecker::stdoutReady()
{
    if (m_process)
        appendBounded(m_stdout, m_process->readAllStandardOutput());
}

void JavaChecker::stderrReady()
{
    if (m_process)
        appendBounded(m_stderr, m_process->readAllStandardError());
}

void JavaChecker::timeout()
{
    if (!m_process)
        return;
    qDebug() << "Java checker has been killed by timeout.";
    // Nothing is reported here: the killed process still signals its end, and processFinished()
    // then reports with the output gathered so far.
    m_process->kill();
}

void JavaChecker::processFinished(int exitCode, QProcess::ExitStatus status)
{
    m_killTimer.stop();
    // Output that arrived together with the end has not been announced yet.
    stdoutReady();
    stderrReady();
    // Must follow the two reads above, which do nothing once m_process is null.
    releaseProcess();

    Result result = startResult();
    result.standardOutput = decoded(m_stdout);
    result.standardError = decoded(m_stderr);
    qDebug().noquote() << "STDOUT" << result.standardOutput;
    // Most Java builds print nothing there; what one does print is worth a look.
    if (!result.standardError.trimmed().isEmpty())
        qWarning().noquote() << "STDERR" << result.standardError;
    qDebug() << "Java checker finished with status"
             << QMetaEnum::fromType<QProcess::ExitStatus>().valueToKey(status) << "exit code" << exitCode;

    // A crash, a kill or exit code 1 is reported with the validity startResult() left and both
    // output texts. Any other exit code is judged by what was printed.
    if (status == QProcess::CrashExit || exitCode == 1) {
        report(result);
        return;
    }

    const QHash<QString, QString> properties = readProperties(result.standardOutput);
    const QString arch = properties.value(QStringLiteral("os.arch"));
    // All three keys are required; if one is missing, the result is InvalidData and its version,
    // vendor and architecture fields are not filled in.
    if (!properties.contains(QStringLiteral("os.arch")) || !properties.contains(QStringLiteral("java.version")) ||
        !properties.contains(QStringLiteral("java.vendor"))) {
        result.validity = Result::Validity::InvalidData;
        report(result);
        return;
    }

    result.validity = Result::Validity::Valid;
    // For example "amd64" gives true and "64", "x86" gives false and "32"; the name as printed
    // stays in realArchitecture.
    result.is64Bit = is64BitArchitecture(arch);
    result.architecture = result.is64Bit ? QStringLiteral("64") : QStringLiteral("32");
    result.realArchitecture = arch;
    result.version = JavaVersionInfo(properties.value(QStringLiteral("java.version")));
    result.vendor = properties.value(QStringLiteral("java.vendor"));
    qDebug() << "Java checker succeeded.";
    report(result);
}

void JavaChecker::processError(QProcess::ProcessError error)
{
    // Every other error is followed by the process's end, which reports.
    if (error != QProcess::FailedToStart || !m_process)
        return;
    m_killTimer.stop();
    // Read before releaseProcess(), which clears the pointer. A process that failed to start never
    // signals finished, so this handler has to report by itself.
    const QString reason = m_process->errorString();
    // Only the names: values may hold secrets, and the log is uploaded.
    qDebug().noquote() << "Java checker has failed to start:" << reason;
    qDebug() << "Process environment:" << m_process->processEnvironment().keys();
    qDebug() << "Native environment:" << QProcessEnvironment::systemEnvironment().keys();
    releaseProcess();

    Result result = startResult();
    result.standardError = reason;
    report(result);
}

// Runs inside the process's own signal handlers, where deleting the sender at once would be
// unsafe, hence deleteLater(). With the pointer null, a late timeout or output call does nothing.
void JavaChecker::releaseProcess()
{
    if (!m_process)
        return;
    disconnect(m_process, nullptr, this, nullptr);
    m_process->deleteLater();
    m_process = nullptr;
}

void JavaChecker::report(const Result &result)
{
    if (m_reported)
        return;
    m_reported = true;
    // The result is emitted before the task ends, so a listener connected directly has it by the
    // time the task counts as done.
    emit checkFinished(result);
    emitSucceeded();
}
