# cmake -DSITE=<site> -DTEMPLATE=<sw.js> -P WebServiceWorker.cmake
# Writes SITE/sw.js: the template with the list of the page's files and a
# cache name made from their contents.
file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js)
# The compressed copies are the same files on the wire.
list(FILTER files EXCLUDE REGEX "\\.(br|gz)$")
list(SORT files)
set(digest "")
set(list "'./'")
foreach(f ${files})
  file(MD5 ${SITE}/${f} sum)
  string(APPEND digest "${sum}")
  string(APPEND list ", './${f}'")
endforeach()
string(MD5 version "${digest}")
string(SUBSTRING ${version} 0 12 version)
file(READ ${TEMPLATE} text)
string(REPLACE "@FILES@" "${list}" text "${text}")
string(REPLACE "@VERSION@" "${version}" text "${text}")
file(WRITE ${SITE}/sw.js "${text}")
