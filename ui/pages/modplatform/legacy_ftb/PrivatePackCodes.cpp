/*
 * Holds a set of pack codes in memory and writes it back as text, one code a line. load() replaces
 * the set with the codes of the file; add() and remove() call it before their first change and
 * then mark the set as changed, and the destructor saves a set that is still marked.
 */
#include "ui/pages/modplatform/legacy_ftb/PrivatePackCodes.h"

#include "core/files/FileSystem.h"

#include <QDebug>
#include <QFileInfo>

namespace LegacyFTB {

PrivatePackCodes::PrivatePackCodes(const QString &path) : m_path(path) {}

PrivatePackCodes::~PrivatePackCodes()
{
    if (m_dirty)
        save();
}

void PrivatePackCodes::load()
{
    m_loaded = true;
    m_codes.clear();
    const auto bytes = FS::readBytes(m_path);
    if (!bytes) {
        // A missing file does not count as unreadable, so save() may create it.
        m_unreadable = QFileInfo::exists(m_path);
        qWarning().noquote() << "Failed to read third party FTB pack codes from" << m_path << bytes.error();
        return;
    }
    m_unreadable = false;
    const QStringList lines = QString::fromUtf8(*bytes).split(QLatin1Char('\n'));
    for (QString line : lines) {
        // A file written on Windows ends its lines with a carriage return, which no code holds.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // split() gives an empty string for an empty file and after a final newline.
        if (!line.isEmpty())
            m_codes.insert(line);
    }
    m_dirty = false;
}

void PrivatePackCodes::save()
{
    if (m_unreadable) {
        qWarning().noquote() << "Not writing third party FTB pack codes to" << m_path
                             << "as the codes in it could not be read";
        return;
    }
    const auto written = FS::writeBytes(m_path, list().join(QLatin1Char('\n')).toUtf8());
    if (!written) {
        qWarning().noquote() << "Failed to write third party FTB pack codes to" << m_path << written.error();
        return;
    }
    // Reached only after a successful write: after a failed save() the set stays marked and the
    // destructor tries again.
    m_dirty = false;
}

void PrivatePackCodes::add(const QString &code)
{
    // What the file holds stays: a change before the first read joins it.
    if (!m_loaded)
        load();
    m_codes.insert(code);
    m_dirty = true;
}

void PrivatePackCodes::remove(const QString &code)
{
    if (!m_loaded)
        load();
    m_codes.remove(code);
    m_dirty = true;
}

} // namespace LegacyFTB
