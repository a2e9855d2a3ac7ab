#pragma once

// While it lives, C library text conversions on the calling thread (multi-byte names in
// libarchive) treat text as UTF-8, the encoding Qt uses for file names, whatever locale the
// process runs in. Where the system hands such libraries wide names, it does nothing. Scopes
// nest; each restores what was active before it.
class Utf8LocaleScope {
public:
    Utf8LocaleScope();
    ~Utf8LocaleScope();
    Utf8LocaleScope(const Utf8LocaleScope &) = delete;
    Utf8LocaleScope &operator=(const Utf8LocaleScope &) = delete;

private:
    void *m_previous = nullptr; // not owned
};
