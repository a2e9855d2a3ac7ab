#pragma once

#include "net/Request.h"

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(taskMinecraftSkinsLogC) // "launcher.task.minecraft.skins"

// The requests that change an account's skin and cape at the game services. Each is ready to be
// added to a NetJob; it carries the bearer token and discards the reply body. They leave the
// account alone: the caller refreshes it afterwards to see the change.
namespace SkinRequests {

// Back to the default skin.
Net::Request::Ptr resetSkin(const QString &token);
// Uploads the PNG at path as the skin; variant is "CLASSIC" or "SLIM". The file is opened when
// the request is sent: one that cannot be opened then fails the request.
Net::Request::Ptr makeSkinUploadRequest(const QString &token, const QString &path, const QString &variant);
// Wears the cape, or hides the cape when capeId is empty.
Net::Request::Ptr changeCape(const QString &token, const QString &capeId);

} // namespace SkinRequests
