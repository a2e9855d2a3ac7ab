#pragma once

#include <QString>
#include <QUrl>

// The one check for addresses that come from outside (feeds, service replies, redirects) before
// they are fetched or handed to the desktop: only web addresses pass. Anything else (file:,
// javascript:, custom schemes a local program registered, relative text) could open or run
// something on this machine.
namespace WebUrl {

// An absolute http or https address with a host.
bool isWeb(const QUrl &url);

// A web address that may carry a download: https, or http to this machine (local test servers).
bool isSecureOrLoopback(const QUrl &url);

// The address in the text when it is a web address; an empty URL otherwise.
QUrl fromText(const QString &text);

} // namespace WebUrl
