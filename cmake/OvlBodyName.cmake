# Writes the source that names, for the runtime library's preloaded part, the body it
# was built with: libOVLShimBody-<the first sixteen digits of the body's SHA-256>.so.
# Ombrivel keeps each build's body under that name beside the libraries it keeps for
# its copies, so that a copy started before an update still finds its own body.
#   cmake -DBODY=<the built body> -DOUTPUT=<the source> -P OvlBodyName.cmake
file(SHA256 "${BODY}" hash)
string(SUBSTRING "${hash}" 0 16 build)
set(source "// Written by the build (cmake/OvlBodyName.cmake) from the body built beside.
namespace ovl::shim {
extern const char kOwnBodyFileName[];
const char kOwnBodyFileName[] = \"libOVLShimBody-${build}.so\";
} // namespace ovl::shim
")
set(previous "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
endif()
# Left as it is when the body is the same, so that the preloaded part is not linked again.
if(NOT previous STREQUAL source)
  file(WRITE "${OUTPUT}" "${source}")
endif()
