/*
 * Holds its QDnsLookup as a member, so a resolver has one query at a time.
 */
#pragma once

#include "minecraft/launch/steps/server/SrvResolver.h"

#include <QDnsLookup>

// SRV lookups through the system's DNS servers.
class DnsSrvResolver : public SrvResolver {
    Q_OBJECT

public:
    explicit DnsSrvResolver(QObject *parent = nullptr);

    void lookup(const QString &name) override;
    void abort() override;

private:
    void onFinished();

    QDnsLookup m_lookup;
    // Raised by abort and cleared by the next lookup.
    bool m_aborted = false;
};
