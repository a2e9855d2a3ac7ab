#!/usr/bin/env python3
"""The reference for `veltrane_bench mods DIR`: the same job in plain Python.

Reads every mod jar of a folder made by `veltrane_bench mods --generate N DIR` with the standard
zipfile module: finds the first descriptor entry in archive order (mods.toml, neoforge.mods.toml,
mcmod.info, quilt.mod.json, fabric.mod.json, forgeversion.properties), reads it and parses it
(JSON or TOML), takes the mod id and the required ids, then counts the dependencies between the
mods found. Prints the same summary line.

    python3 bench/mods_reference.py DIR
"""

import json
import os
import sys
import time
import tomllib
import zipfile

DESCRIPTORS = {
    "META-INF/mods.toml",
    "META-INF/neoforge.mods.toml",
    "mcmod.info",
    "quilt.mod.json",
    "fabric.mod.json",
    "forgeversion.properties",
}
IGNORED = {"minecraft", "forge", "neoforge", "fabricloader", "quilt_loader"}


def read_descriptor(name, data):
    if name.endswith(".toml"):
        document = tomllib.loads(data.decode("utf-8"))
        mod = document["mods"][0]
        mod_id = mod.get("modId", "")
        dependencies = document.get("dependencies", {})
        entries = dependencies.get(mod_id, []) if isinstance(dependencies, dict) else dependencies
        required = [d.get("modId") for d in entries if d.get("mandatory") is True or d.get("type") == "required"]
        return mod_id, required
    if name == "forgeversion.properties":
        return "Forge", []
    document = json.loads(data)
    if name == "mcmod.info":
        mod = document[0] if isinstance(document, list) else document.get("modList", [{}])[0]
        return mod.get("modid", ""), list(mod.get("requiredMods", []))
    if name == "quilt.mod.json":
        loader = document["quilt_loader"]
        required = [d if isinstance(d, str) else d.get("id") for d in loader.get("depends", [])]
        return loader["id"], required
    return document.get("id", ""), list(document.get("depends", {}).keys())


def read_mod(path):
    try:
        with zipfile.ZipFile(path) as archive:
            for info in archive.infolist():
                if info.filename in DESCRIPTORS:
                    return read_descriptor(info.filename, archive.read(info))
    except (zipfile.BadZipFile, OSError, ValueError, KeyError, IndexError) as error:
        print(f"{path}: {error}", file=sys.stderr)
    return "", []


def main():
    if len(sys.argv) != 2:
        print("usage: mods_reference.py DIR", file=sys.stderr)
        return 2
    start = time.monotonic()
    folder = sys.argv[1]
    mods = {}
    listed = 0
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            continue
        listed += 1
        mod_id, required = read_mod(path)
        if mod_id:
            mods[mod_id] = required
    dependencies = sum(1 for required in mods.values() for d in required if d in mods and d not in IGNORED)
    elapsed = int((time.monotonic() - start) * 1000)
    print(f"{listed} mods listed, {len(mods)} read, {dependencies} dependencies in {elapsed} ms")
    return 0 if mods else 1


if __name__ == "__main__":
    sys.exit(main())
