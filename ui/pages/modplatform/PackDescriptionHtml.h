#pragma once

#include "minecraft/modindex/ModIndex.h"
#include "ui/widgets/projects/ModFilterWidget.h"

#include <QString>

// Pieces that the modpack pages share when they describe a pack from a platform's reply. The
// reply's texts and addresses are outside text: every piece escapes them.
namespace PackDescriptionHtml {

// A link with the address and the text escaped, the address quoted.
QString link(const QString &url, const QString &text);
// The pack's name (a link to its page when it has one), then a line of its authors after the
// translated byText (" by ").
QString titleAndAuthors(const ModPlatform::IndexedPack &pack, const QString &byText);
// The project's archived notice, donation links and external links, each part after a blank
// line; empty when it has none of them.
QString extraInfo(const ModPlatform::ProjectExtraInfo &extra);
// Whether a version passes the page's filter; every version passes without one.
bool versionAccepted(const ModFilterWidget::Filter *filter, const ModPlatform::IndexedVersion &version);

} // namespace PackDescriptionHtml
