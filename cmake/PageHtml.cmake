# Run as a script (cmake -DINPUT=index.html -DOUTPUT=FILE -DNAME=index|gallery|embed -DURL=ADDRESS
# -P PageHtml.cmake): writes OUTPUT, the page's HTML as the page NAME.html has it. The gallery
# gets its own title, preview card, style and script (gallery.css, gallery.js); URL, where given,
# is the address of the page's folder, put before the posters' paths (a link's preview card wants
# an absolute address) and named as the page's own (og:url).
file(READ ${INPUT} html)
set(description "Each of the show's eleven reveals and five closings, played on a click.")
if(NAME STREQUAL "gallery")
  string(REPLACE "<title>KALMORIAN UVRA</title>" "<title>KALMORIAN UVRA: the gallery</title>"
                 html "${html}")
  string(REPLACE "content=\"KALMORIAN UVRA\"" "content=\"KALMORIAN UVRA: the gallery\"" html
                 "${html}")
  string(REGEX REPLACE "(name=\"description\"|property=\"og:description\") content=\"[^\"]*\""
                       "\\1 content=\"${description}\"" html "${html}")
  string(REPLACE "posters/show.png" "posters/reveal-10.png" html "${html}")
  string(REPLACE "the pan over the picture" "reveal 10 halfway through" html "${html}")
  string(REPLACE "<link rel=\"stylesheet\" href=\"page.css\">"
                 "<link rel=\"stylesheet\" href=\"page.css\">\n  <link rel=\"stylesheet\" href=\"gallery.css\">"
                 html "${html}")
  string(REPLACE "<script src=\"page.js\"></script>"
                 "<script src=\"page.js\"></script>\n  <script src=\"gallery.js\"></script>" html
                 "${html}")
endif()
if(NOT URL STREQUAL "")
  if(NOT URL MATCHES "/$")
    string(APPEND URL "/")
  endif()
  string(REPLACE "content=\"posters/" "content=\"${URL}posters/" html "${html}")
  string(REPLACE "<meta property=\"og:type\" content=\"website\">"
                 "<meta property=\"og:type\" content=\"website\">\n  <meta property=\"og:url\" content=\"${URL}${NAME}.html\">"
                 html "${html}")
endif()
file(WRITE ${OUTPUT}.new "${html}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
