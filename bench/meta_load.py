#!/usr/bin/env python3
"""The reference for `veltrane_bench meta-load DIR`: the same job in plain Python.

Loads a metadata mirror made by `veltrane_bench meta-load --generate DIR`: the index, then every
version list (the SHA-256 of each file, its JSON parsed into version records sorted newest
first, a lookup by version id and the recommended version); then parses every document once
more and merges it into the loaded records, as a refresh that finds the same documents does.
Prints the same summary line.

    python3 bench/meta_load.py DIR
"""

import hashlib
import json
import os
import sys
import time
from datetime import datetime


def read_document(path):
    with open(path, "rb") as file:
        data = file.read()
    document = json.loads(data)
    if not isinstance(document, dict):
        raise ValueError(f"{path} is not an object")
    version = document.get("formatVersion")
    if not isinstance(version, (int, float)) or int(version) not in (0, 1):
        raise ValueError(f"{path}: format version is missing or not supported")
    return data, document


def seconds_since_epoch(text):
    return int(datetime.fromisoformat(text).timestamp())


def requirement_set(entry, key):
    requirements = {}
    for record in entry.get(key, []):
        # The first record of a uid counts.
        requirements.setdefault(record["uid"], (record.get("equals", ""), record.get("suggests", "")))
    return requirements


def parse_version(uid, entry):
    return {
        "uid": uid,
        "version": entry["version"],
        "time": seconds_since_epoch(entry["releaseTime"]),
        "type": entry.get("type", ""),
        "recommended": bool(entry.get("recommended", False)),
        "volatile": bool(entry.get("volatile", False)),
        "requires": requirement_set(entry, "requires"),
        "conflicts": requirement_set(entry, "conflicts"),
        "sha256": entry.get("sha256", ""),
    }


def better_of(current, candidate):
    if current is None:
        return candidate
    if current["type"] == candidate["type"]:
        return current if current["time"] > candidate["time"] else candidate
    return current if current["type"] == "release" else candidate


class VersionList:
    def __init__(self, uid, name, sha256):
        self.uid = uid
        self.name = name
        self.expected_sha256 = sha256
        self.file_sha256 = ""
        self.versions = []
        self.lookup = {}
        self.recommended = None

    def parse(self, document):
        uid = document["uid"]
        return document.get("name", ""), [parse_version(uid, entry) for entry in document["versions"]]

    def load(self, path):
        data, document = read_document(path)
        self.file_sha256 = hashlib.sha256(data).hexdigest()
        self.name, versions = self.parse(document)
        versions.sort(key=lambda version: version["time"], reverse=True)
        self.versions = versions
        self.lookup = {version["version"]: version for version in versions}
        self.recommended = next((version for version in versions if version["type"] == "release"), None)

    def merge(self, path):
        _, document = read_document(path)
        name, incoming = self.parse(document)
        self.name = name
        for other in incoming:
            live = self.lookup.get(other["version"])
            if live is None:
                self.versions.append(other)
                self.lookup[other["version"]] = other
                live = other
            else:
                live["recommended"] = other["recommended"]
                live["type"] = other["type"]
                live["time"] = other["time"]
                live["requires"] = other["requires"]
                live["conflicts"] = other["conflicts"]
                live["volatile"] = other["volatile"]
                if other["sha256"]:
                    live["sha256"] = other["sha256"]
            self.recommended = better_of(self.recommended, live)


def read_index(path):
    _, document = read_document(path)
    return [(package["uid"], package.get("name", ""), package.get("sha256", "")) for package in document["packages"]]


def main():
    if len(sys.argv) != 2:
        print("usage: meta_load.py DIR", file=sys.stderr)
        return 2
    mirror = os.path.abspath(sys.argv[1])
    start = time.perf_counter()
    lists = [VersionList(*package) for package in read_index(os.path.join(mirror, "index.json"))]
    versions = 0
    for version_list in lists:
        version_list.load(os.path.join(mirror, version_list.uid, "index.json"))
        versions += len(version_list.versions)
    loaded = time.perf_counter()

    by_uid = {version_list.uid: version_list for version_list in lists}
    for uid, name, sha256 in read_index(os.path.join(mirror, "index.json")):
        by_uid[uid].name = name
        if sha256:
            by_uid[uid].expected_sha256 = sha256
    for version_list in lists:
        version_list.merge(os.path.join(mirror, version_list.uid, "index.json"))
    merged = time.perf_counter()
    print(f"{len(lists)} lists with {versions} versions loaded in {int((loaded - start) * 1000)} ms, "
          f"merged again in {int((merged - loaded) * 1000)} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
