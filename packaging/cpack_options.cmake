# Read by cpack for each generator: a Debian package names its maintainer, and this
# build was configured without one.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_DEBIAN_PACKAGE_MAINTAINER)
  message(FATAL_ERROR "the Debian package needs a maintainer: configure again with "
                      "DEBFULLNAME and DEBEMAIL set, or with -DTALQUILL_MAINTAINER=\"Name <address>\"")
endif()
