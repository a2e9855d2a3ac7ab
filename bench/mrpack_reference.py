#!/usr/bin/env python3
"""The reference for `veltrane_bench mrpack-install PACK DIR`, and the maker of its pack.

    python3 bench/mrpack_reference.py --generate SERVEDIR BASE [N]
        writes N files of 1-5 MiB of noise to SERVEDIR/www/mrpack/ (served by bench/serve.sh
        SERVEDIR as BASE, e.g. https://127.0.0.1:18443/mrpack/) and the pack SERVEDIR/pack.mrpack:
        its modrinth.index.json lists every file with its SHA-512 and address, and it carries a
        few override files. N defaults to 300.

    python3 bench/mrpack_reference.py PACK DIR CA
        the same job as the installer with standard tools: reads the index from the pack,
        fetches the files with curl (6 at once, trusting only CA), checks them with
        `sha512sum -c`, unzips the overrides into DIR/minecraft and syncs.

Both are timed as whole processes side by side, each into a fresh DIR.
"""

import hashlib
import json
import os
import random
import subprocess
import sys
import zipfile

MIB = 1024 * 1024


def generate(served, base, count):
    files_dir = os.path.join(served, "www", "mrpack")
    os.makedirs(files_dir, exist_ok=True)
    rng = random.Random(20261216)
    entries = []
    for i in range(count):
        name = "f%04d.jar" % i
        path = os.path.join(files_dir, name)
        data = rng.randbytes(rng.randint(1 * MIB, 5 * MIB))
        with open(path, "wb") as f:
            f.write(data)
        entries.append({
            "path": "mods/" + name,
            "hashes": {"sha1": hashlib.sha1(data).hexdigest(), "sha512": hashlib.sha512(data).hexdigest()},
            "downloads": [base.rstrip("/") + "/" + name],
            "env": {"client": "required", "server": "required"},
            "fileSize": len(data),
        })
    index = {"formatVersion": 1, "game": "minecraft", "versionId": "1", "name": "Bench pack",
             "dependencies": {"minecraft": "1.20.1"}, "files": entries}
    with zipfile.ZipFile(os.path.join(served, "pack.mrpack"), "w", zipfile.ZIP_DEFLATED) as pack:
        pack.writestr("modrinth.index.json", json.dumps(index))
        for i in range(20):
            pack.writestr("overrides/config/bench-%02d.cfg" % i, "value=%d\n" % i)
    print("%d files in %s, pack %s" % (count, files_dir, os.path.join(served, "pack.mrpack")))


def install(pack_path, out, ca):
    game = os.path.join(out, "minecraft")
    os.makedirs(game, exist_ok=False)
    with zipfile.ZipFile(pack_path) as pack:
        index = json.loads(pack.read("modrinth.index.json"))
        overrides = [n for n in pack.namelist() if n.startswith("overrides/") and not n.endswith("/")]
        for name in overrides:
            target = os.path.join(game, name[len("overrides/"):])
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with pack.open(name) as src, open(target, "wb") as dst:
                dst.write(src.read())
    config = ["create-dirs"]
    sums = []
    for entry in index["files"]:
        config.append('url = "%s"' % entry["downloads"][0])
        config.append('output = "%s"' % entry["path"])
        sums.append("%s  %s" % (entry["hashes"]["sha512"], entry["path"]))
    subprocess.run(["curl", "-s", "--fail", "--parallel", "--parallel-max", "6", "--cacert", ca,
                    "--config", "-"], input="\n".join(config) + "\n", text=True, cwd=game, check=True)
    subprocess.run(["sha512sum", "--quiet", "-c", "-"], input="\n".join(sums) + "\n", text=True, cwd=game,
                   check=True)
    os.sync()
    print("%d files installed" % len(index["files"]))


def main(argv):
    if len(argv) >= 3 and argv[0] == "--generate":
        generate(argv[1], argv[2], int(argv[3]) if len(argv) > 3 else 300)
        return 0
    if len(argv) == 3:
        install(*argv)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
