/*
 * Gives fixed replies for one pack, a search with that pack as its hit, and an empty trending
 * list.
 */
#include "tests/modplatform/fakes/FakeTechnic.h"

FakeTechnic::FakeTechnic(QObject *parent) : FakePlatformServer(parent)
{
    serve("GET", QStringLiteral("/modpack/test-pack"),
          R"({"name":"test-pack","displayName":"Test Pack","version":"1.0","minecraft":"1.12.2",)"
          R"("url":null,"solder":null,"description":"A test pack","logo":{"url":""}})");
    serve("GET", QStringLiteral("/search"),
          R"({"modpacks":[{"name":"Test Pack","slug":"test-pack","url":""}]})");
    serve("GET", QStringLiteral("/trending"), R"({"modpacks":[]})");
}

void FakeTechnic::install(PlatformServices &platforms) const
{
    // Keeps the trailing "/", unlike Modrinth's download base.
    platforms.technicApiBase = base(QStringLiteral("/"));
}
