# Joins the guide's chapters into one HTML page (run with cmake -P from
# KwitolanGuide.cmake). Every heading gets an anchor: the chapters name theirs
# (## <a name="..."></a>Title); the others get "r-<number>", so the viewer's contents and
# its back/forward history can reach each of them. An appendix opens with the anchor
# "dodatek-<file name>", and links between the documents ("x.md") point at it.
cmake_minimum_required(VERSION 3.25)

function(markdown_to_html file out)
  execute_process(COMMAND ${CMARK} --unsafe -e table -e autolink ${file}
    OUTPUT_VARIABLE html RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmark-gfm failed on ${file}")
  endif()
  set(${out} "${html}" PARENT_SCOPE)
endfunction()

set(body "")
foreach(chapter ${CHAPTERS})
  markdown_to_html(${chapter} html)
  string(APPEND body "${html}\n")
endforeach()
foreach(appendix ${APPENDICES})
  get_filename_component(name ${appendix} NAME_WE)
  markdown_to_html(${appendix} html)
  string(APPEND body "<hr/>\n<p><a name=\"dodatek-${name}\"></a><i>Dodatek (w języku angielskim, "
    "dla osób przygotowujących szablony i serwer aktualizacji).</i></p>\n${html}\n")
endforeach()
foreach(appendix ${APPENDICES})
  get_filename_component(name ${appendix} NAME_WE)
  string(REPLACE "href=\"${name}.md\"" "href=\"#dodatek-${name}\"" body "${body}")
endforeach()

# Anchors for the headings that have none.
set(html "")
set(number 0)
while(TRUE)
  string(REGEX MATCH "<h[1-4]>" opening "${body}")
  if(opening STREQUAL "")
    break()
  endif()
  string(FIND "${body}" "${opening}" at)
  string(LENGTH "${opening}" length)
  math(EXPR after "${at} + ${length}")
  string(SUBSTRING "${body}" 0 ${after} head)
  string(SUBSTRING "${body}" ${after} -1 body)
  string(APPEND html "${head}")
  string(FIND "${body}" "<a name=" named)
  if(NOT named EQUAL 0)
    math(EXPR number "${number} + 1")
    string(APPEND html "<a name=\"r-${number}\"></a>")
  endif()
endwhile()
string(APPEND html "${body}")

file(WRITE ${OUTPUT} "<!DOCTYPE html>
<html lang=\"pl\">
<head>
<meta charset=\"utf-8\"/>
<title>Kwitolan – podręcznik użytkownika</title>
<style>
body { font-family: sans-serif; }
h1 { color: #1f4e79; }
h2 { color: #1f4e79; }
code { font-family: monospace; }
kbd { font-family: monospace; font-weight: bold; }
table { border-collapse: collapse; }
th, td { border: 1px solid #999999; padding: 3px; }
blockquote { color: #333333; }
</style>
</head>
<body>
${html}</body>
</html>
")
