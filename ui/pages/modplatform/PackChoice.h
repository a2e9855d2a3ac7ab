#pragma once

#include "core/tasks/Task.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

// What the user chose on a modpack page: the pack, by a key that names it on its platform, and
// the version. The page offers the dialog only this choice. A change of pack withdraws the offer
// at once and cancels the requests made for the pack left; a reply for a pack that is no longer
// the choice is dropped, as its handler finds its serial is no longer current.
class PackChoice {
public:
    using Serial = quint64;

    // withdraw: takes the page's offer back from the dialog.
    explicit PackChoice(std::function<void()> withdraw);
    // The requests still running for the pack are cancelled: their answers have nowhere to go.
    ~PackChoice();
    PackChoice(const PackChoice &) = delete;
    PackChoice &operator=(const PackChoice &) = delete;

    // A new choice of the pack named pack (on its platform), even of the pack chosen before,
    // whose requests the page makes again: withdraws the offer, cancels the requests made so far
    // and forgets the version. clear: nothing is chosen.
    void choose(const QString &pack);
    void clear();
    const QString &pack() const { return m_pack; }
    bool hasPack() const { return m_hasPack; }

    // What the handlers of a request keep, to learn on its reply whether its pack is still
    // chosen.
    Serial serial() const { return m_serial; }
    bool isCurrent(Serial serial) const { return serial == m_serial && hasPack(); }
    // A request made for the current pack: cancelled when the choice changes.
    void addRequest(const Task::Ptr &request);

    // The version chosen of the current pack; an invalid or empty one is none, and withdraws the
    // offer.
    void chooseVersion(const QVariant &version);
    const QVariant &version() const { return m_version; }
    bool hasVersion() const;
    // A pack and its version are chosen: there is something to offer.
    bool isComplete() const { return hasPack() && hasVersion(); }

    // Takes back what the page offered.
    void withdraw() { m_withdraw(); }

private:
    void renew(bool hasPack, const QString &pack);
    void cancelRequests();

    std::function<void()> m_withdraw;
    bool m_hasPack = false;
    QString m_pack;
    QVariant m_version;
    Serial m_serial = 0;
    QList<Task::Ptr> m_requests;
};
