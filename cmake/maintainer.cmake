# cmake/maintainer.cmake -- who signs the Debian package: the one given, else DEBFULLNAME and
# DEBEMAIL as Debian's own tools read them, else a neutral name for a local build.
#
# The value lands in the package's control file and changelog, so a line break in it (which would
# add fields or entries of its own) stops the configure instead.

# A name under .localhost, which always means the machine itself (loopback): mail to it stays on
# the machine that built the package, and no outside host, real or made up, is named. (Debian's
# checks want a domain of two labels and a known top-level one, so not plain localhost.)
set(NUBIRATEO_DEFAULT_MAINTAINER_NAME "Nubirateo local build")
set(NUBIRATEO_DEFAULT_MAINTAINER_ADDRESS "nubirateo@build.localhost")

function(nubirateo_check_maintainer_text what text)
  if(text MATCHES "[\r\n]")
    message(FATAL_ERROR "${what} holds a line break; it would change the package's control file")
  endif()
endfunction()

# nubirateo_maintainer(OUT GIVEN): GIVEN when not empty, else from the environment.
function(nubirateo_maintainer out_var given)
  if(NOT given STREQUAL "")
    nubirateo_check_maintainer_text("NUBIRATEO_MAINTAINER" "${given}")
    set(${out_var} "${given}" PARENT_SCOPE)
    return()
  endif()
  set(name "$ENV{DEBFULLNAME}")
  set(address "$ENV{DEBEMAIL}")
  nubirateo_check_maintainer_text("DEBFULLNAME" "${name}")
  nubirateo_check_maintainer_text("DEBEMAIL" "${address}")
  # DEBEMAIL may hold the whole "Name <address>"; DEBFULLNAME then gives way to its name.
  if(address MATCHES "^(.*[^ ]) *<([^<>]+)>$")
    set(name "${CMAKE_MATCH_1}")
    set(address "${CMAKE_MATCH_2}")
  endif()
  if(name STREQUAL "")
    set(name "${NUBIRATEO_DEFAULT_MAINTAINER_NAME}")
  endif()
  if(address STREQUAL "")
    set(address "${NUBIRATEO_DEFAULT_MAINTAINER_ADDRESS}")
  endif()
  if(name MATCHES "[<>]" OR address MATCHES "[<> ]")
    message(FATAL_ERROR "DEBFULLNAME '${name}' or DEBEMAIL '${address}' is not a name and an address")
  endif()
  set(${out_var} "${name} <${address}>" PARENT_SCOPE)
endfunction()
