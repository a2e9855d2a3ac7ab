#pragma once

#include "net/HeaderProxy.h"

#include <QString>

#include <utility>

namespace Net {

// What a mod download is for, reported to the Modrinth file host.
struct DownloadMeta {
    QString reason;
    QString gameVersion;
    QString loader;
    QString dependentOn;
};

// Adds the mod-platform credentials and the download-reporting header, chosen by the address
// each transfer goes to: only https, on the host and port of the service's configured address
// (443 for a bare host name), so a redirect elsewhere gets none of them. The key and the token
// come from the application services; they are copied into the header and nowhere else (never
// logged).
class ApiHeaderProxy : public HeaderProxy {
public:
    explicit ApiHeaderProxy(DownloadMeta meta = {}) : m_meta(std::move(meta)) {}

    QList<HeaderPair> headers(const QNetworkRequest &request) const override;
    bool choosesByHost() const override { return true; }

private:
    QByteArray downloadMetaJson() const;

    DownloadMeta m_meta;
};

} // namespace Net
