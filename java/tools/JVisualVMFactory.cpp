/*
 * Looks for VisualVM on the machine, registers its path as a setting and checks that a path names
 * a VisualVM program. registerSettings has to come first, since createTool passes on the pointer
 * it stores and check reads the path through it.
 */
#include "java/tools/JVisualVMFactory.h"

#include "core/settings/SettingsObject.h"
#include "java/tools/JVisualVM.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString jVisualVMFactoryTr(const char *text)
{
    return QCoreApplication::translate("JVisualVMFactory", text);
}

QString findVisualVM()
{
    // Searched for in the PATH folders in this order, so "jvisualvm" wins when both are present.
    for (const QString &program : {QStringLiteral("jvisualvm"), QStringLiteral("visualvm")}) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

} // namespace

QString JVisualVMFactory::name() const
{
    return QStringLiteral("VisualVM");
}

void JVisualVMFactory::registerSettings(SettingsObject &settings)
{
    // The search runs once, at registration; its result is empty when neither program is found.
    settings.registerSettingKey(QStringLiteral("JVisualVMPath"), findVisualVM());
    m_globalSettings = &settings;
}

BaseExternalTool *JVisualVMFactory::createTool(QObject *instance, QObject *parent)
{
    return new JVisualVM(instance, m_globalSettings, parent);
}

bool JVisualVMFactory::checkPath(const QString &path, QString *error)
{
    if (path.isEmpty())
        return fail(error, jVisualVMFactoryTr("Empty path"));
    const QFileInfo program(path);
    // The name test is case-sensitive and matches a part of the name: "jvisualvm" and
    // "visualvm.exe" pass, "VisualVM" does not.
    if (!program.isFile() || !program.isExecutable() || !program.fileName().contains(QLatin1String("visualvm")))
        return fail(error, jVisualVMFactoryTr("Invalid path to VisualVM"));
    return true;
}

bool JVisualVMFactory::check(QString *error)
{
    const QString path = m_globalSettings ? m_globalSettings->value(QStringLiteral("JVisualVMPath")).toString() : QString();
    return checkPath(path, error);
}
