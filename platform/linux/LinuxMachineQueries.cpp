#include "platform/linux/LinuxMachineQueries.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace {

QByteArray readSmallFile(const QString &path, bool *ok)
{
    // Files under /proc and /sys report a size of 0 or 4096 whatever they hold; read to the end.
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? file.readAll() : QByteArray();
}

// "KEY=value" lines, as in a device's uevent file.
QString ueventValue(const QByteArray &content, const QByteArray &key)
{
    const QByteArray prefix = key + '=';
    for (const QByteArray &line : content.split('\n')) {
        if (line.startsWith(prefix))
            return QString::fromUtf8(line.mid(prefix.size()).trimmed());
    }
    return {};
}

MachineQueries::Adapter readAdapter(const QString &cardPath)
{
    const QString ueventPath = cardPath + QStringLiteral("/device/uevent");
    bool ok = false;
    const QByteArray uevent = readSmallFile(ueventPath, &ok);
    const QString driver = ueventValue(uevent, "DRIVER");
    if (!ok || driver.isEmpty())
        return {{}, QStringLiteral("could not read the driver from %1").arg(ueventPath)};

    // Without a PCI database the PCI id (vendor:device) is the most exact name the kernel gives.
    const QString pciId = ueventValue(uevent, "PCI_ID");
    return {pciId.isEmpty() ? driver : QStringLiteral("%1 (%2)").arg(driver, pciId), {}};
}

} // namespace

LinuxMachineQueries::LinuxMachineQueries(const QString &meminfoPath, const QString &drmClassPath,
                                         const QString &cpuinfoPath)
    : m_meminfoPath(meminfoPath), m_drmClassPath(drmClassPath), m_cpuinfoPath(cpuinfoPath)
{
}

QString LinuxMachineQueries::processorName() const
{
    bool ok = false;
    const QByteArray content = readSmallFile(m_cpuinfoPath, &ok);
    // "model name\t: <name>"; the first processor block comes first. Some architectures have no
    // such field; the name is then unknown.
    for (const QByteArray &line : content.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed() == "model name")
            return QString::fromUtf8(line.mid(colon + 1).trimmed());
    }
    return {};
}

MachineQueries::MemoryReading LinuxMachineQueries::totalMemory() const
{
    return readMeminfoField("MemTotal");
}

MachineQueries::MemoryReading LinuxMachineQueries::availableMemory() const
{
    return readMeminfoField("MemAvailable");
}

MachineQueries::MemoryReading LinuxMachineQueries::readMeminfoField(const QByteArray &field) const
{
    MemoryReading reading{std::nullopt, m_meminfoPath};
    bool ok = false;
    const QByteArray content = readSmallFile(m_meminfoPath, &ok);
    const QByteArray prefix = field + ':';
    for (const QByteArray &line : content.split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        // "MemTotal:       16318412 kB": the kernel counts in KiB.
        const QList<QByteArray> parts = line.mid(prefix.size()).simplified().split(' ');
        const quint64 kib = parts.value(0).toULongLong(&ok);
        if (ok && parts.value(1) == "kB")
            reading.bytes = kib * 1024;
        break;
    }
    return reading;
}

MachineQueries::AdapterReading LinuxMachineQueries::displayAdapters() const
{
    AdapterReading reading;
    const QDir drm(m_drmClassPath);
    // A kernel without display drivers has no DRM class at all: no adapters, not a failure.
    if (!drm.exists()) {
        reading.listed = true;
        return reading;
    }
    if (!drm.isReadable()) {
        reading.failure = QStringLiteral("could not read %1").arg(m_drmClassPath);
        return reading;
    }

    // "card0", "card1", ...; connectors ("card0-DP-1") and render nodes are not adapters.
    static const QRegularExpression cardName(QStringLiteral("^card(\\d+)$"));
    QList<std::pair<int, QString>> cards;
    const QStringList entries = drm.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        const QRegularExpressionMatch match = cardName.match(entry);
        if (match.hasMatch())
            cards.append({match.captured(1).toInt(), entry});
    }
    std::sort(cards.begin(), cards.end());

    reading.listed = true;
    for (const auto &card : std::as_const(cards))
        reading.adapters.append(readAdapter(drm.filePath(card.second)));
    return reading;
}

const MachineQueries &MachineQueries::system()
{
    static const LinuxMachineQueries queries;
    return queries;
}
