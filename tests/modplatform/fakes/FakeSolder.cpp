/*
 * Serves one fixed pack, test-pack, whose single build 1.0 lists no mods; other paths get the base
 * class's 404.
 */
#include "tests/modplatform/fakes/FakeSolder.h"

FakeSolder::FakeSolder(QObject *parent) : FakePlatformServer(parent)
{
    serve(
        "GET", QStringLiteral("/api/modpack/test-pack"),
        R"({"name":"test-pack","display_name":"Test Pack","recommended":"1.0","latest":"1.0","builds":["1.0"]})");
    serve("GET", QStringLiteral("/api/modpack/test-pack/1.0"), R"({"minecraft":"1.12.2","mods":[]})");
}
