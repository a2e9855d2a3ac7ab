#pragma once

// One implementation of Hook that a higher layer installs at start-up for lower code to call:
// the desktop's windows, the modpack importers. Lower code asks for it each time and copes with
// none. Not thread-safe: install on the GUI thread before anything uses it, remove (null) before
// the installed object goes.
template <typename Hook>
class InstalledHook {
public:
    // Null while none is installed.
    static Hook *installed() { return slot(); }
    // Not owned; null removes it.
    static void install(Hook *hook) { slot() = hook; }

private:
    static Hook *&slot()
    {
        static Hook *hook = nullptr;
        return hook;
    }
};
