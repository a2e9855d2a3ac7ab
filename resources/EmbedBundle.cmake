# Compiles one .qrc into a binary resource bundle (format version 3) and writes it as a C++ byte
# array named bundle_<NAME>, so main() can register it when it chooses. Run with cmake -P and
# the variables RCC, QRC, NAME, OUTPUT and DEPFILE.
set(rcc_file "${OUTPUT}.rcc")
execute_process(
    COMMAND "${RCC}" --binary --format-version 3 --depfile "${DEPFILE}" -o "${rcc_file}" "${QRC}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
# An empty bundle draws a warning from rcc; it is expected until the bundle's files exist.
if(NOT result EQUAL 0)
    message(FATAL_ERROR "rcc failed on ${QRC}: ${output}")
endif()
# The depfile names the rcc output; the build knows only the C++ file. The .qrc itself is listed
# too: an empty bundle has no other dependency, and a depfile that lists none is dropped by the
# build, which then remakes the bundle on every run.
file(READ "${DEPFILE}" depends)
string(REPLACE " " "\\ " escaped_qrc "${QRC}")
string(REPLACE "${rcc_file}:" "${OUTPUT}: ${escaped_qrc}" depends "${depends}")
file(WRITE "${DEPFILE}" "${depends}")

file(READ "${rcc_file}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
    "// Generated from ${QRC}; do not edit.\n"
    "alignas(16) extern const unsigned char bundle_${NAME}[] = {\n${bytes}};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
