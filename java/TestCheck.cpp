/*
 * Tests a Java executable in two runs chained by signals: startTest does the checks that need no
 * run and starts the first checker, checkFinished judges its result and starts the second, and
 * checkFinishedWithArgs shows the outcome. m_checker holds the current run, and each path that
 * starts no further run emits finished itself.
 */
#include "java/TestCheck.h"

#include "core/AppServices.h"
#include "java/JavaCommon.h"
#include "java/JavaPrompts.h"

#include <utility>

namespace JavaCommon {

TestCheck::TestCheck(std::shared_ptr<JavaPrompts> prompts, QString path, QString arguments, int minMemory,
                     int maxMemory, int permGen, QObject *parent)
    : QObject(parent),
      m_prompts(std::move(prompts)),
      m_path(std::move(path)),
      m_arguments(std::move(arguments)),
      m_minMemory(minMemory),
      m_maxMemory(maxMemory),
      m_permGen(permGen)
{
}

void TestCheck::startTest()
{
    if (!validateJvmArguments(m_arguments, m_prompts.get())) {
        emit finished();
        return;
    }
    const AppServices *services = AppServices::instance();
    // Without services the jar cannot be looked up, which counts as missing.
    if (!services || services->findJarFile(JavaChecker::jarFileName()).isEmpty()) {
        reportCheckerJarMissing(m_prompts.get());
        emit finished();
        return;
    }
    // No arguments or memory sizes are passed, so a failure here points to the executable and one
    // in the second run to the settings.
    m_checker = makeShared<JavaChecker>(m_path, QString(), 0, 0, 0, 0);
    connect(m_checker.get(), &JavaChecker::checkFinished, this, &TestCheck::checkFinished);
    m_checker->start();
}

void TestCheck::checkFinished(const JavaChecker::Result &result)
{
    if (result.validity != JavaChecker::Result::Validity::Valid) {
        if (m_prompts)
            m_prompts->show(JavaPrompts::Kind::Warning, tr("Java test failure"),
                            tr("The specified Java binary didn't work.<br />You should press 'Detect', or set the "
                               "path to the Java executable.<br />"));
        emit finished();
        return;
    }
    // The first run supplies the version: Java 17 gives 0, Java 7 keeps the configured size. The
    // result is not read after this, as the next line gives up this object's hold on the checker
    // that sent it.
    const int permGen = result.version.needsPermGen() ? m_permGen : 0;
    m_checker = makeShared<JavaChecker>(m_path, m_arguments, m_maxMemory, m_maxMemory, permGen, 0);
    connect(m_checker.get(), &JavaChecker::checkFinished, this, &TestCheck::checkFinishedWithArgs);
    m_checker->start();
}

void TestCheck::checkFinishedWithArgs(const JavaChecker::Result &result)
{
    if (result.validity == JavaChecker::Result::Validity::Valid)
        showTestSuccess(m_prompts.get(), result);
    else
        showArgumentsFailure(m_prompts.get(), result);
    emit finished();
}

} // namespace JavaCommon
