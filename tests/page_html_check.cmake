# The page's HTML as the web build writes it (cmake/PageHtml.cmake): without an address the
# preview cards' posters stay relative to the page; with UVRA_PAGE_URL's address (with or without
# its last slash) they, and the page's own og:url, are absolute; the gallery has its own card,
# style and script.
#
#   cmake -DSOURCE_DIR=DIR -DWORK_DIR=DIR -P page_html_check.cmake
set(out ${WORK_DIR}/page_html_check.html)
function(page_html name url)
  execute_process(COMMAND ${CMAKE_COMMAND} -DINPUT=${SOURCE_DIR}/web/index.html -DOUTPUT=${out}
                          -DNAME=${name} -DURL=${url} -P ${SOURCE_DIR}/cmake/PageHtml.cmake
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "PageHtml.cmake failed for ${name} at '${url}'")
  endif()
  file(READ ${out} html)
  set(html "${html}" PARENT_SCOPE)
endfunction()
function(expect text)
  string(FIND "${html}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the page has no ${text}")
  endif()
endfunction()
function(expect_none text)
  string(FIND "${html}" "${text}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the page has ${text}")
  endif()
endfunction()

page_html(index "")
expect("<meta property=\"og:image\" content=\"posters/show.png\">")
expect("<meta name=\"twitter:image\" content=\"posters/show.png\">")
expect_none("og:url")
expect_none("gallery.")
foreach(url "https://example.org/uvra/" "https://example.org/uvra")
  page_html(index "${url}")
  expect("<meta property=\"og:image\" content=\"https://example.org/uvra/posters/show.png\">")
  expect("<meta name=\"twitter:image\" content=\"https://example.org/uvra/posters/show.png\">")
  expect("<meta property=\"og:url\" content=\"https://example.org/uvra/index.html\">")
endforeach()
page_html(gallery "http://localhost:8000")
expect("<title>KALMORIAN UVRA: the gallery</title>")
expect("<meta property=\"og:title\" content=\"KALMORIAN UVRA: the gallery\">")
expect("<meta property=\"og:image\" content=\"http://localhost:8000/posters/reveal-10.png\">")
expect("<meta property=\"og:url\" content=\"http://localhost:8000/gallery.html\">")
expect("<link rel=\"stylesheet\" href=\"page.css\">\n  <link rel=\"stylesheet\" href=\"gallery.css\">")
expect("<script src=\"page.js\"></script>\n  <script src=\"gallery.js\"></script>")
file(REMOVE ${out})
