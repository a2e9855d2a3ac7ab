#pragma once

#include "minecraft/launch/LaunchStep.h"

#include <QHostInfo>
#include <QMap>
#include <QStringList>

#include <functional>

// Writes the addresses the given host names resolve to (the login and game services), so a
// log shows where the launcher talked to. Unresolvable hosts are printed with "N/A".
class PrintServers : public LaunchStep {
    Q_OBJECT

public:
    // Looks the host up and calls done once with the result, on this thread, unless context is
    // gone first.
    using HostLookup = std::function<void(const QString &host, QObject *context, std::function<void(const QHostInfo &)> done)>;

    // Without a lookup the default lookup is asked: the system's resolver unless one was set.
    PrintServers(LaunchTask *parent, const QStringList &hosts, HostLookup lookup = {});

    // The lookup of every later step made without its own; empty: the system's resolver again.
    // For a program whose launches must not reach outside name servers, such as one driven by
    // a test on a machine without network.
    static void setDefaultLookup(HostLookup lookup);

    bool isAbortable() const override { return true; }

    // "<host> resolves to:\n  <address>, <address>\n", or "N/A" in place of the addresses.
    static QString describe(const QHostInfo &info);

protected:
    void executeTask() override;

private:
    void resolved(const QString &host, const QHostInfo &info);

    QStringList m_hosts;
    HostLookup m_lookup;
    QMap<QString, QString> m_results;
};
