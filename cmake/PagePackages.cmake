# Fetches what the page's packer takes from npm (image-q), as web/package-lock.json names it, into
# DIR/node_modules (in the web build, never in the source tree), and writes OUTPUT: image-q's own
# built script, its self-contained CommonJS build, wrapped so that it serves as a classic script
# (a worker's importScripts or a module worker's import leave imageQ on the global object) and as
# a CommonJS module (Node.js), with its licence in front. Without npm or the registry it says so
# and writes nothing: the page plays, and its packer says that image-q.js is missing.
#
#   cmake -DNPM=npm -DSOURCE=web -DDIR=build-web/npm -DOUTPUT=build-web/page/image-q.js
#         -P PagePackages.cmake

if(NOT NPM)
  message(WARNING "npm is missing: the page's packer has no image-q.js until a build with npm")
  return()
endif()
file(COPY ${SOURCE}/package.json ${SOURCE}/package-lock.json DESTINATION ${DIR})
execute_process(COMMAND "${NPM}" ci --prefix "${DIR}" --no-audit --no-fund --omit=dev
                RESULT_VARIABLE result)
set(package ${DIR}/node_modules/image-q)
if(NOT result EQUAL 0 OR NOT EXISTS ${package}/dist/cjs/image-q.cjs)
  message(WARNING "npm could not fetch image-q into ${DIR}/node_modules: the page's packer has "
                  "no image-q.js until a build can")
  return()
endif()
file(READ ${package}/package.json manifest)
string(JSON version GET "${manifest}" version)
file(READ ${package}/LICENSE licence)
string(REPLACE "*/" "* /" licence "${licence}")
file(READ ${package}/dist/cjs/image-q.cjs script)
string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*\n?$" "\n" script "${script}")
file(WRITE ${OUTPUT}.new "/* image-q ${version}, as built by its authors (dist/cjs/image-q.cjs)\n\n"
     "${licence}*/\n"
     "(function (root, outer) {\nvar module = { exports: {} };\nvar exports = module.exports;\n"
     "${script}"
     "if (outer) outer.exports = module.exports;\nelse root.imageQ = module.exports;\n"
     "})(typeof globalThis === \"object\" ? globalThis : self,\n"
     "   typeof module === \"object\" && module && module.exports ? module : null);\n")
file(RENAME ${OUTPUT}.new ${OUTPUT})
