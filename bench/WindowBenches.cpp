#include <QtGlobal>

// The benches that open windows; each makes its own application object.
int startupBench(int argc, char **argv);
int instanceViewBench(int argc, char **argv);
int themeSwitchBench(int argc, char **argv);
int versionFilterBench(int argc, char **argv);
int logViewBench(int argc, char **argv);
int screenshotsBench(int argc, char **argv);
int modsPageBench(int argc, char **argv);
int remoteTextBench(int argc, char **argv);
#ifdef VELTRANE_BENCH_MODPACK_SEARCH
int modpackSearchBench(int argc, char **argv);
#endif

// The module's one entry: runs the window bench that argv[1] names, or returns -1 when this
// module has none by that name.
extern "C" Q_DECL_EXPORT int veltraneRunWindowBench(int argc, char **argv)
{
    struct Bench {
        const char *name;
        int (*run)(int, char **);
    };
    static constexpr Bench benches[] = {
        {"startup", startupBench},
        {"instance-view", instanceViewBench},
        {"theme-switch", themeSwitchBench},
        {"version-filter", versionFilterBench},
        {"logview", logViewBench},
        {"screenshots", screenshotsBench},
        {"mods-page", modsPageBench},
        {"remote-text", remoteTextBench},
#ifdef VELTRANE_BENCH_MODPACK_SEARCH
        {"modpack-search", modpackSearchBench},
#endif
    };
    if (argc < 2)
        return -1;
    for (const Bench &bench : benches) {
        if (qstrcmp(argv[1], bench.name) == 0)
            return bench.run(argc, argv);
    }
    return -1;
}
