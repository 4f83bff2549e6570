# cmake -DSITE=<site> -DBROTLI=<brotli> -DGZIP=<gzip> -P WebCompress.cmake
# Writes FILE.br and FILE.gz beside each file of SITE that compresses (not
# the pictures, which are compressed already), for a server to send to a
# browser that accepts them. A file whose copies are up to date is skipped.
file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
foreach(f ${files})
  if(f MATCHES "\\.(br|gz|png)$")
    continue()
  endif()
  foreach(kind br gz)
    if(EXISTS ${SITE}/${f}.${kind} AND NOT ${SITE}/${f} IS_NEWER_THAN ${SITE}/${f}.${kind})
      continue()
    endif()
    if(kind STREQUAL "br")
      execute_process(COMMAND ${BROTLI} --quality=11 -c ${SITE}/${f} OUTPUT_FILE ${SITE}/${f}.br RESULT_VARIABLE failed)
    else()
      # -n: no name or time stamp inside, so that a rebuild makes the same bytes.
      execute_process(COMMAND ${GZIP} -9 -n -c ${SITE}/${f} OUTPUT_FILE ${SITE}/${f}.gz RESULT_VARIABLE failed)
    endif()
    if(failed)
      file(REMOVE ${SITE}/${f}.${kind})
      message(FATAL_ERROR "Could not compress ${SITE}/${f} (${kind}): ${failed}")
    endif()
  endforeach()
endforeach()
# Copies of files that are gone would be served in their place.
foreach(f ${files})
  if(f MATCHES "^(.*)\\.(br|gz)$" AND NOT EXISTS ${SITE}/${CMAKE_MATCH_1})
    file(REMOVE ${SITE}/${f})
  endif()
endforeach()
