/*
 * Vets the user's JVM argument text, words the message boxes of the Java test, and works out this
 * machine's default memory limit and runtime platform name. No results are kept between calls.
 * Texts pass through a translation helper and then one of two box helpers, which drop the message
 * when there are no prompts, so the argument check gives the same answer with or without an
 * interface.
 */
#include "java/JavaCommon.h"

#include "core/MachineInfo.h"
#include "java/JavaPrompts.h"
#include "platform/JavaPlatform.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSysInfo>

namespace JavaCommon {

namespace {

// Free functions have no tr() of their own, so the context is named here and translations are
// looked up under "JavaCommon".
QString javaCommonTr(const char *text)
{
    return QCoreApplication::translate("JavaCommon", text);
}

// Searches the whole text without splitting it, so "-server -Xmx2G" is caught, while "-Xmn256m"
// matches nothing.
bool setsMemoryOption(const QString &arguments)
{
    static const QRegularExpression heapSize(QStringLiteral("-Xm[sx]"));
    return arguments.contains(QLatin1String("-XX:PermSize=")) || arguments.contains(heapSize) ||
           arguments.contains(QLatin1String("-XX-MaxHeapSize")) ||
           arguments.contains(QLatin1String("-XX:InitialHeapSize"));
}

bool setsRequiredVersion(const QString &arguments)
{
    // The colon is required: "-version:1.8" matches and a plain "-version" does not.
    static const QRegularExpression versionOption(QStringLiteral("-version:.*"));
    return arguments.contains(versionOption);
}

void warnModal(JavaPrompts *prompts, const QString &text)
{
    if (prompts)
        prompts->showModal(JavaPrompts::Kind::Warning, javaCommonTr("JVM arguments warning"), text);
}

void show(JavaPrompts *prompts, JavaPrompts::Kind kind, const QString &title, const QString &text)
{
    if (prompts)
        prompts->show(kind, title, text);
}

QString asHtmlLines(QString text)
{
    // The box texts are markup, where a plain newline would show as a space.
    return text.replace(QLatin1Char('\n'), QLatin1String("<br />"));
}

} // namespace

bool validateJvmArguments(const QString &arguments, JavaPrompts *prompts)
{
    // Memory comes first and returns at once, so text that breaks both rules shows one box, not
    // two.
    if (setsMemoryOption(arguments)) {
        warnModal(prompts,
                  javaCommonTr("You tried to manually set a JVM memory option (using \"-XX:PermSize\", \"-XX-MaxHeapSize\", "
                     "\"-XX:InitialHeapSize\", \"-Xmx\" or \"-Xms\").\n"
                     "There are dedicated boxes for these in the settings (Java tab, in the Memory group at the top).\n"
                     "This message will be displayed until you remove them from the JVM arguments."));
        return false;
    }
    if (setsRequiredVersion(arguments)) {
        warnModal(prompts,
                  javaCommonTr("You tried to pass required Java version argument to the JVM (using \"-version:xxx\"). This is "
                     "not safe and will not be allowed.\n"
                     "This message will be displayed until you remove this from the JVM arguments."));
        return false;
    }
    return true;
}

void reportCheckerJarMissing(JavaPrompts *prompts)
{
    show(prompts, JavaPrompts::Kind::Warning, javaCommonTr("Java test failure"),
         javaCommonTr("Java checker library could not be found. Please check your installation."));
}

void showTestSuccess(JavaPrompts *prompts, const JavaChecker::Result &result)
{
    // One arg() call fills all three places in a single pass, so a "%2" inside the JVM's own
    // output is not replaced in turn.
    QString text = javaCommonTr("Java test succeeded!<br />Platform reported: %1<br />Java version "
                      "reported: %2<br />Java vendor reported: %3<br />")
                       .arg(result.realArchitecture, result.version.text, result.vendor);
    if (!result.standardError.isEmpty())
        text += javaCommonTr("<br />Warnings:<br /><font color=\"orange\">%1</font>").arg(asHtmlLines(result.standardError));
    show(prompts, JavaPrompts::Kind::Information, javaCommonTr("Java test success"), text);
}

void showArgumentsFailure(JavaPrompts *prompts, const JavaChecker::Result &result)
{
    const QString text = javaCommonTr("The specified Java binary didn't work with the arguments you provided:<br />") +
                         QStringLiteral("<font color=\"red\">%1</font>").arg(asHtmlLines(result.standardError));
    show(prompts, JavaPrompts::Kind::Warning, javaCommonTr("Java test failure"), text);
}

int defaultMaxMemoryMiB(quint64 totalMemoryMiB)
{
    // Unknown memory must be caught first; the division below would turn it into a limit of 0.
    if (totalMemoryMiB == 0)
        return fallbackMaxMemoryMiB;
    // The limit grows without a jump: 4096 gives 2730, 6143 gives 4095, and from 6144 on it stays
    // at 4096.
    if (totalMemoryMiB < 6144)
        return int(double(totalMemoryMiB) / 1.5);
    return 4096;
}

int defaultMaxMemoryMiB()
{
    return defaultMaxMemoryMiB(MachineInfo::physicalMemoryMiB());
}

QString javaRuntimePlatformName()
{
    const QString arch = QSysInfo::currentCpuArchitecture();
    QString suffix = arch;
    // Only these two names change; others, such as "arm64", pass through as Qt reports them.
    if (arch == QLatin1String("x86_64"))
        suffix = QStringLiteral("x64");
    else if (arch == QLatin1String("i386"))
        suffix = QStringLiteral("x86");
    return JavaPlatform::systemName() + QLatin1Char('-') + suffix;
}

} // namespace JavaCommon
