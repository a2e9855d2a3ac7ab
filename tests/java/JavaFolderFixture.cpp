/*
 * Builds a temporary home for the detection tests, with a settings file and a jar, and points the
 * services at them. Callers check error() before anything else, since a failed constructor still
 * leaves an object behind.
 */
#include "tests/java/JavaFolderFixture.h"

#include "tests/common/TestFiles.h"

#include <QFileInfo>

JavaFolderFixture::JavaFolderFixture(const QList<QPair<const char *, QVariant>> &keys)
{
    // Returns before the settings are made, so settings() would have nothing to refer to.
    if (!m_dir.isValid()) {
        m_error = m_dir.errorString();
        return;
    }
    m_settings = std::make_unique<INISettingsObject>(m_dir.filePath(QStringLiteral("settings.cfg")));
    for (const auto &[id, value] : keys)
        m_settings->registerSettingKey(QLatin1String(id), value);
    m_services.settings = m_settings.get();
    m_services.javaDir = javaFolder();
    const QString jar = m_dir.filePath(QStringLiteral("jars/JavaCheck.jar"));
    if (!TestFiles::write(jar, "stand-in"))
        m_error = QStringLiteral("cannot write ") + jar;
    m_services.jarFiles.insert(QStringLiteral("JavaCheck.jar"), jar);
}

QString JavaFolderFixture::javaFolder() const
{
    // Only the temporary folder is made canonical, because canonicalFilePath gives an empty string
    // for a path that does not exist yet.
    return QFileInfo(m_dir.path()).canonicalFilePath() + QStringLiteral("/java");
}
