#include "minecraft/launch/MinecraftTarget.h"

#include <QDebug>
#include <QStringList>

namespace {

// The address and port parts of a server text, before the port is read.
QStringList serverParts(QStringView text)
{
    QStringList parts;
    for (const QStringView part : text.split(u':'))
        parts.append(part.toString());

    // A bracketed IPv6 address keeps its colons; only a colon after the bracket starts the port.
    const qsizetype close = text.indexOf(u']');
    if (text.startsWith(u'[') && close > 0) {
        const QString address = text.mid(1, close - 1).toString();
        const QStringView rest = text.mid(close + 1).trimmed();
        if (rest.startsWith(u':') && !address.isEmpty())
            parts = QStringList{address, rest.mid(1).toString()};
        else
            parts = QStringList{address};
    }

    if (parts.size() > 2)
        parts = QStringList{text.toString()};
    return parts;
}

} // namespace

MinecraftTarget MinecraftTarget::fromText(QStringView text, bool isWorld)
{
    MinecraftTarget target;
    if (isWorld) {
        target.world = text.toString();
        return target;
    }

    const QStringList parts = serverParts(text);
    target.address = parts.first();
    if (parts.size() > 1) {
        // A number beyond the port range is no port: taking its low bits would join some other
        // server than the one the user named. Either way the user learns which port is used.
        bool isNumber = false;
        const qulonglong port = parts.at(1).toULongLong(&isNumber);
        if (isNumber && port <= 65535)
            target.port = quint16(port);
        else
            qWarning().noquote() << QStringLiteral("The port \"%1\" of the join target %2 is no number from 0 to "
                                                   "65535; port %3 is used instead.")
                                        .arg(parts.at(1), target.address)
                                        .arg(defaultPort);
    }
    return target;
}

MinecraftTarget::Ptr MinecraftTarget::fromServerOrWorld(const QString &server, const QString &world)
{
    if (!server.isEmpty())
        return std::make_shared<MinecraftTarget>(fromText(server));
    if (!world.isEmpty())
        return std::make_shared<MinecraftTarget>(fromText(world, true));
    return nullptr;
}
