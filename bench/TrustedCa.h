#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

// The bench's "--ca FILE" option: every https request of this process trusts the certificate
// authorities in FILE and no other, so a loopback server with a throwaway certificate can be
// measured without the program itself trusting it. Takes the option out of `args`; false when
// the file holds no certificate.
inline bool takeTrustedCa(QStringList &args, QString *error)
{
    const qsizetype at = args.indexOf(QStringLiteral("--ca"));
    if (at < 0)
        return true;
    const QString file = args.value(at + 1);
    args.remove(at, std::min<qsizetype>(2, args.size() - at));
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(file);
    if (authorities.isEmpty()) {
        *error = QStringLiteral("No certificate in %1").arg(file);
        return false;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}
