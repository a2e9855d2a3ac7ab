// The target that makes the shared precompiled header needs one source of its own.
