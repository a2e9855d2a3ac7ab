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

// An https address with a host, or http to this machine (the loopback test services): what a
// file from a remote service may be fetched from.
bool isHttpsOrLoopback(const QUrl &url);

// The address in the text when it is a web address; an empty URL otherwise.
QUrl fromText(const QString &text);

} // namespace WebUrl
