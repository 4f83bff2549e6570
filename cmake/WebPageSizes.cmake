# cmake -DSITE=<site> -DTEMPLATE=<page.js> -P WebPageSizes.cmake
# Writes SITE/page.js: the template with the sizes of the program's files,
# which the loading bar counts against (a compressed answer tells only its
# compressed length).
set(sizes "")
foreach(f slowmo-arena.js slowmo-arena.wasm slowmo-arena.data)
  file(SIZE ${SITE}/${f} size)
  string(APPEND sizes "'${f}': ${size}, ")
endforeach()
file(READ ${TEMPLATE} text)
string(REPLACE "/*@SIZES@*/" "${sizes}" text "${text}")
file(WRITE ${SITE}/page.js "${text}")
