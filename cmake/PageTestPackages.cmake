# Fetches the page test's npm packages (playwright-core) into DIR/node_modules, as its lock file
# names them. Without the registry (offline) it says so and leaves the build going: the page test
# then says it is skipped, and why.
#
#   cmake -DNPM=npm -DDIR=tests/web -P PageTestPackages.cmake

execute_process(COMMAND "${NPM}" ci --prefix "${DIR}" --no-audit --no-fund RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(WARNING "npm could not fetch the page test's packages into ${DIR}/node_modules: the page "
                  "test will be skipped until a build can")
endif()
