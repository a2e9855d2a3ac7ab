#pragma once

#include "minecraft/launch/LaunchStep.h"
#include "minecraft/launch/MinecraftTarget.h"
#include "minecraft/launch/steps/server/SrvResolver.h"

#include <QPointer>
#include <QString>

// Resolves the "_minecraft._tcp" SRV record of the server the game joins and writes the
// record's host and port into the join target. Never fails: without a record the game connects
// to the address as typed, on the default port.
class LookupServerAddress : public LaunchStep {
    Q_OBJECT

public:
    // Without a resolver the system's DNS is asked. The step owns the resolver.
    explicit LookupServerAddress(LaunchTask *parent, SrvResolver *resolver = nullptr);

    void setHostToResolve(const QString &host);
    void setResultTarget(MinecraftTarget::Ptr target);
    // The name looked up: "_minecraft._tcp." and the host.
    QString lookupName() const { return QStringLiteral("_minecraft._tcp.") + m_host; }

    bool isAbortable() const override { return true; }

public slots:
    bool abort() override;
    void on_dnsLookupFinished(const SrvResolver::Answer &answer);

protected:
    void executeTask() override;

private:
    void resolve(const QString &address, quint16 port);

    QPointer<SrvResolver> m_resolver; // owned as a child until the address is resolved
    QString m_host;
    MinecraftTarget::Ptr m_target;
};
