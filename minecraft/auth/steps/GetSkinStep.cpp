/*
 * Downloads the image at the profile's skin address and keeps its raw bytes in the record.
 * onRequestDone reports Working whether or not the download succeeded.
 */
#include "minecraft/auth/steps/GetSkinStep.h"

#include "minecraft/auth/AccountRecord.h"

GetSkinStep::GetSkinStep(AccountRecord *record) : AuthStep(record) {}

QString GetSkinStep::describe() const
{
    return tr("Getting skin.");
}

void GetSkinStep::perform()
{
    // An account without a game profile has no skin to fetch.
    const QString url = m_data->profile.skin.url;
    if (url.isEmpty()) {
        emit finished(AccountTaskState::Working, tr("Got skin"));
        return;
    }
    sendGet(QUrl(url), {}, [this](const QByteArray &body) { onRequestDone(body); });
}

void GetSkinStep::onRequestDone(const QByteArray &body)
{
    // After a failed download the bytes stored earlier stay, so renderHeadIcon can still draw
    // them.
    if (m_request && m_request->wasSuccessful())
        m_data->profile.skin.data = body;
    emit finished(AccountTaskState::Working, tr("Got skin"));
}
