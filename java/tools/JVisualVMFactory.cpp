#include "java/tools/JVisualVMFactory.h"

#include "core/settings/SettingsObject.h"

#include <QStandardPaths>

namespace {

QString findVisualVM()
{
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
    settings.registerSettingKey(QStringLiteral("JVisualVMPath"), findVisualVM());
    m_globalSettings = &settings;
}
