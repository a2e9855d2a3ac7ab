#pragma once

#include <QtGlobal>

// Counts the uses of an object, such as the running games that play with an account.
class Usable {
public:
    virtual ~Usable() = default;

    bool isInUse() const { return m_useCount > 0; }

    // One use less; a release without a use is ignored rather than wrapping the count.
    virtual void releaseUse()
    {
        if (m_useCount > 0)
            --m_useCount;
    }
    virtual void acquireUse() { ++m_useCount; }

protected:
    quint64 useCount() const { return m_useCount; }

private:
    quint64 m_useCount = 0;
};
