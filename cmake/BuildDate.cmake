# Writes OUT with the day of the build, unless it already holds that day. SOURCE_DATE_EPOCH,
# when set, gives a reproducible date.
string(TIMESTAMP today "%Y-%m-%d" UTC)
set(text "#pragma once\n#define RUXBEAT_BUILD_DATE \"${today}\"\n")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT "${old}" STREQUAL "${text}")
  file(WRITE ${OUT} "${text}")
endif()
