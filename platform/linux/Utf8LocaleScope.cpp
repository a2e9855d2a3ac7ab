#include "platform/Utf8LocaleScope.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace {

// A copy of the process locale with UTF-8 character types, made once and kept for the life of
// the process; null when the system has no UTF-8 locale.
locale_t utf8Locale()
{
    static const locale_t locale = [] {
        const locale_t base = duplocale(LC_GLOBAL_LOCALE);
        if (base == locale_t(0))
            return locale_t(0);
        const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", base);
        if (utf8 == locale_t(0))
            freelocale(base);
        return utf8;
    }();
    return locale;
}

// The thread's current character types.
bool currentIsUtf8()
{
    const char *codeset = nl_langinfo(CODESET);
    return codeset && std::strcmp(codeset, "UTF-8") == 0;
}

} // namespace

Utf8LocaleScope::Utf8LocaleScope()
{
    if (currentIsUtf8())
        return;
    const locale_t utf8 = utf8Locale();
    if (utf8 == locale_t(0))
        return;
    m_previous = uselocale(utf8);
}

Utf8LocaleScope::~Utf8LocaleScope()
{
    if (m_previous)
        uselocale(static_cast<locale_t>(m_previous));
}
