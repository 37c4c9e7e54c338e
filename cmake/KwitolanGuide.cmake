# The user's guide: the Markdown chapters of docs/podrecznik/ (in the order of their file
# names) and, as appendices, the template and update documents, turned by cmark-gfm into
# one HTML file with its pictures beside it:
#   <build>/share/kwitolan/podrecznik/podrecznik.html and obrazy/*.png
# The program finds the guide at ../share/kwitolan/podrecznik beside its own folder, in the
# build tree (./run.sh) and in the installed package (/usr/share/kwitolan/podrecznik) alike.
find_program(KW_CMARK_GFM cmark-gfm REQUIRED)

set(KW_GUIDE_SOURCE_DIR ${PROJECT_SOURCE_DIR}/docs/podrecznik)
set(KW_GUIDE_HTML_DIR ${PROJECT_BINARY_DIR}/share/kwitolan/podrecznik)
set(KW_GUIDE_HTML ${KW_GUIDE_HTML_DIR}/podrecznik.html)
file(GLOB kw_guide_chapters CONFIGURE_DEPENDS ${KW_GUIDE_SOURCE_DIR}/*.md)
list(SORT kw_guide_chapters)
file(GLOB kw_guide_pictures CONFIGURE_DEPENDS ${KW_GUIDE_SOURCE_DIR}/obrazy/*.png)
set(kw_guide_appendices ${PROJECT_SOURCE_DIR}/docs/report-templates.md
  ${PROJECT_SOURCE_DIR}/docs/template-fields.md ${PROJECT_SOURCE_DIR}/docs/aktualizacje.md)

# Git keeps no empty folder: a checkout without pictures yet has no obrazy/ at all.
set(kw_guide_copy_pictures)
if(kw_guide_pictures)
  set(kw_guide_copy_pictures COMMAND ${CMAKE_COMMAND} -E copy ${kw_guide_pictures}
    ${KW_GUIDE_HTML_DIR}/obrazy)
endif()

add_custom_command(OUTPUT ${KW_GUIDE_HTML}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KW_GUIDE_HTML_DIR}/obrazy
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KW_GUIDE_HTML_DIR}/obrazy
  ${kw_guide_copy_pictures}
  COMMAND ${CMAKE_COMMAND} -DCMARK=${KW_CMARK_GFM} -DOUTPUT=${KW_GUIDE_HTML}
    "-DCHAPTERS=${kw_guide_chapters}" "-DAPPENDICES=${kw_guide_appendices}"
    -P ${PROJECT_SOURCE_DIR}/cmake/guide_html.cmake
  DEPENDS ${kw_guide_chapters} ${kw_guide_appendices} ${kw_guide_pictures}
    ${PROJECT_SOURCE_DIR}/cmake/guide_html.cmake
  COMMENT "Generating the user's guide (HTML)"
  VERBATIM)
add_custom_target(user_guide ALL DEPENDS ${KW_GUIDE_HTML})
# ./run.sh builds only the program: the guide comes with it.
add_dependencies(kwitolan user_guide)
