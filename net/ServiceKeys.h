#pragma once

#include <QString>

class QUrl;

// Where the mod platforms' keys and tokens may go, and what a refusal of one means to the user.
namespace Net::ServiceKeys {

// Whether url is the service's own address: https to the host and port of its configured
// address (443 for a bare host name). Keys travel in the clear over http, and another port of
// the same host may be anybody's server.
bool isServiceAddress(const QUrl &url, const QUrl &service);
// The CurseForge API or file host of the platform services in use.
bool isCurseForgeAddress(const QUrl &url);

// What the user can do about a refusal (HTTP 401 or 403) from CurseForge, which wants a key:
// set one, or check the one set. Empty for any other answer or address.
QString refusalNote(const QUrl &url, int httpStatus);

} // namespace Net::ServiceKeys
